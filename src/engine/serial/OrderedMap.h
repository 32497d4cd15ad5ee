#pragma once
// OrderedMap<K, V>: a map that iterates in insertion order (the order of the data file) and looks
// keys up by hash. Tables and save documents keep their element order through it, because several
// algorithms walk a table in file order.
//
// Assigning to an existing key (operator[], insert_or_assign) replaces the value in place and keeps
// the key's original position. References to values stay valid until the next insertion.
#include <cstddef>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

template <class K, class V>
class OrderedMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> init) {
        for (const auto& kv : init) insert_or_assign(kv.first, kv.second);
    }

    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        index_.clear();
    }
    void reserve(std::size_t n) {
        entries_.reserve(n);
        index_.reserve(n);
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    [[nodiscard]] bool contains(const K& key) const { return index_.find(key) != index_.end(); }

    iterator find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? end() : begin() + static_cast<std::ptrdiff_t>(it->second);
    }
    const_iterator find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? end() : begin() + static_cast<std::ptrdiff_t>(it->second);
    }

    // The value of a key, or nullptr: the contains-key test and the lookup in one step.
    V* get(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const V* get(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }

    V& at(const K& key) {
        if (V* v = get(key)) return *v;
        throw std::out_of_range("OrderedMap: no such key");
    }
    const V& at(const K& key) const {
        if (const V* v = get(key)) return *v;
        throw std::out_of_range("OrderedMap: no such key");
    }

    // Inserts a default value at the end when the key is new.
    V& operator[](const K& key) {
        auto [it, fresh] = index_.try_emplace(key, entries_.size());
        if (fresh) entries_.emplace_back(key, V{});
        return entries_[it->second].second;
    }

    template <class U>
    V& insert_or_assign(const K& key, U&& value) {
        auto [it, fresh] = index_.try_emplace(key, entries_.size());
        if (fresh) {
            entries_.emplace_back(key, std::forward<U>(value));
        } else {
            entries_[it->second].second = std::forward<U>(value);
        }
        return entries_[it->second].second;
    }

    // Removes a key; later entries move up one place, keeping their order.
    bool erase(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        std::size_t pos = it->second;
        index_.erase(it);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
        for (std::size_t i = pos; i < entries_.size(); ++i) index_[entries_[i].first] = i;
        return true;
    }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.entries_ == b.entries_; }

private:
    std::vector<value_type> entries_;
    std::unordered_map<K, std::size_t> index_;
};

} // namespace eng
