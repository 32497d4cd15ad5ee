#pragma once
// Every scene object and component is an Object with a slot in one handle table. A Ref<T> names
// that slot and its generation, so it reads as empty once the object is gone, whoever else still
// holds it.
#include <cstdint>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace eng {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t HandleIndex() const { return index_; }
    uint32_t HandleGeneration() const { return generation_; }

private:
    uint32_t index_;
    uint32_t generation_;
};

// The table behind every Ref. Main thread only.
class HandleTable {
public:
    static Object* Get(uint32_t index, uint32_t generation) {
        auto& s = Slots();
        if (index >= s.size()) return nullptr;
        const Slot& slot = s[index];
        return slot.generation == generation ? slot.object : nullptr;
    }
    static uint32_t LiveCount();

private:
    friend class Object;
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& Slots();
    static std::vector<uint32_t>& FreeList();
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p) {
            index_ = p->HandleIndex();
            generation_ = p->HandleGeneration();
        }
    }
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return static_cast<T*>(HandleTable::Get(index_, generation_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Two refs are equal when they were taken from the same object (even after it is gone).
    bool operator==(const Ref& o) const { return index_ == o.index_ && generation_ == o.generation_; }
    bool IsNull() const { return generation_ == 0; }
    void Reset() { index_ = 0; generation_ = 0; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;  // 0 never names a live object
};

} // namespace eng
