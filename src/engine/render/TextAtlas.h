#pragma once
// Where composed texts live: a few large pages cut into shelves of slots, so that a text composed
// in a frame (a damage number, a counter ticking) is written into an existing page instead of
// becoming a texture of its own. Slots come in size classes (a power of two wide, a multiple of 8
// high, always with a transparent pixel right of and below the text); a shelf holds slots of one
// class. A slot keeps its text after its last user lets go, so the same text composed again is
// found without composing it; such slots are the first to be given to new texts once the pages
// are full. The number of pages is bounded: when every slot is held, Allocate fails and the text
// gets a texture of its own.
//
// This is the bookkeeping only; the backend owns the page textures and writes the pixels.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class TextAtlas {
public:
    struct Place {
        int page = -1;
        int x = 0, y = 0;  // top-left of the slot in its page
        int w = 0, h = 0;  // the slot's size (at least the text's plus one)
    };

    explicit TextAtlas(int pageSize = 1024, int maxPages = 6, int maxHeight = 256);

    // A slot for a w x h text, or -1 when none can be had (too large for a slot, or all held).
    // The slot comes with no users and no key.
    int Allocate(int w, int h);
    // The slot whose pixels are the text composed under `key`, held or not; -1 when none is.
    int Find(const std::string& key) const;
    // Names the slot's contents (an empty key is never found).
    void SetKey(int slot, const std::string& key);
    void Acquire(int slot);
    void Release(int slot);

    Place PlaceOf(int slot) const { return slots_[static_cast<size_t>(slot)].place; }
    int Users(int slot) const { return slots_[static_cast<size_t>(slot)].users; }
    int Pages() const { return static_cast<int>(pageTop_.size()); }
    int PageSize() const { return pageSize_; }
    int MaxPages() const { return maxPages_; }
    size_t SlotCount() const { return slots_.size(); }
    // The pixels last written into a slot (RGBA, w x h of its text), kept for finding it again.
    std::vector<uint8_t>& Pixels(int slot) { return slots_[static_cast<size_t>(slot)].pixels; }

private:
    struct Slot {
        Place place;
        int shelf = 0;
        int users = 0;
        uint64_t released = 0;  // when the last user let go (0: never held)
        std::string key;
        std::vector<uint8_t> pixels;
    };
    struct Shelf {
        int page = 0, y = 0, height = 0, slotWidth = 0;
        std::vector<int> slots;
        int cut = 0;  // slots made so far along the shelf
    };
    int ClassWidth(int w) const;
    int ClassHeight(int h) const;
    int NewSlot(Shelf& shelf, int shelfIndex);
    void Forget(Slot& s);
    bool ShelfIdle(const Shelf& shelf) const;
    int MergeIdle(int height);

    int pageSize_, maxPages_, maxHeight_;
    std::vector<int> pageTop_;  // the next free row of each page
    std::vector<Shelf> shelves_;
    std::vector<Slot> slots_;
    std::unordered_map<std::string, int> byKey_;
    uint64_t clock_ = 0;
};

} // namespace eng
