#pragma once
// GameDataArray<T>: numbers indexed by RoleAttribute, the base of the role, quality and gear records
// and of the unit attribute set. Named cell properties of the records read and write fixed cells.
// A read outside the array gives 0; a write outside it is the caller's error (std::out_of_range).
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/Enums.h"

namespace wg {

template <class T>
class GameDataArray {
public:
    std::vector<T> Values;

    explicit GameDataArray(std::size_t capacity) : Values(capacity, T{}) {}

    T operator[](int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < Values.size() ? Values[static_cast<std::size_t>(index)] : T{};
    }
    T operator[](RoleAttribute a) const { return (*this)[ToIndex(a)]; }

    void Set(int index, T value) {
        if (index < 0 || static_cast<std::size_t>(index) >= Values.size())
            throw std::out_of_range("GameDataArray: cell " + std::to_string(index) + " outside " +
                                    std::to_string(Values.size()) + " cells");
        Values[static_cast<std::size_t>(index)] = value;
    }
    void Set(RoleAttribute a, T value) { Set(ToIndex(a), value); }

    // Sets every cell to 0; the length stays.
    void Reset() {
        for (auto& v : Values) v = T{};
    }

    bool operator==(const GameDataArray&) const = default;
};

} // namespace wg
