/*
 * Gives each Object a table slot for its lifetime and recycles it afterwards, raising the slot's
 * generation so that older Refs no longer match.
 */
#include "engine/core/Object.h"

namespace eng {

std::vector<HandleTable::Slot>& HandleTable::Slots() {
    // Created on first use, so objects built during static initialisation find a working table.
    static std::vector<Slot> slots;
    return slots;
}
std::vector<uint32_t>& HandleTable::FreeList() {
    static std::vector<uint32_t> list;
    return list;
}
uint32_t HandleTable::LiveCount() {
    return static_cast<uint32_t>(Slots().size() - FreeList().size());
}

Object::Object() {
    auto& slots = HandleTable::Slots();
    auto& free = HandleTable::FreeList();
    if (!free.empty()) {
        index_ = free.back();
        free.pop_back();
    } else {
        index_ = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index_].object = this;
    generation_ = slots[index_].generation;
}

Object::~Object() {
    auto& slot = HandleTable::Slots()[index_];
    slot.object = nullptr;
    // On wrap-around 0 is skipped, since it marks an empty Ref.
    if (++slot.generation == 0) slot.generation = 1;
    HandleTable::FreeList().push_back(index_);
}

} // namespace eng
