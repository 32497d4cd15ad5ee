#include "engine/render/TextAtlas.h"

#include <algorithm>

namespace eng {

TextAtlas::TextAtlas(int pageSize, int maxPages, int maxHeight)
    : pageSize_(pageSize), maxPages_(maxPages), maxHeight_(std::min(maxHeight, pageSize)) {}

int TextAtlas::ClassWidth(int w) const {
    int c = 32;
    while (c < w) c *= 2;
    return c;
}

int TextAtlas::ClassHeight(int h) const { return (h + 7) / 8 * 8; }

void TextAtlas::Forget(Slot& s) {
    if (!s.key.empty()) {
        auto it = byKey_.find(s.key);
        if (it != byKey_.end() && &slots_[static_cast<size_t>(it->second)] == &s) byKey_.erase(it);
        s.key.clear();
    }
    s.pixels.clear();
    s.released = 0;
}

int TextAtlas::NewSlot(Shelf& shelf, int shelfIndex) {
    Slot s;
    s.place = {shelf.page, shelf.cut * shelf.slotWidth, shelf.y, shelf.slotWidth, shelf.height};
    s.shelf = shelfIndex;
    ++shelf.cut;
    int id;
    // Slots left over from a shelf cut again for another width are used first.
    auto orphan = std::find_if(slots_.begin(), slots_.end(), [](const Slot& x) { return x.shelf < 0; });
    if (orphan != slots_.end()) {
        id = static_cast<int>(orphan - slots_.begin());
        *orphan = std::move(s);
    } else {
        id = static_cast<int>(slots_.size());
        slots_.push_back(std::move(s));
    }
    shelf.slots.push_back(id);
    return id;
}

bool TextAtlas::ShelfIdle(const Shelf& shelf) const {
    return std::all_of(shelf.slots.begin(), shelf.slots.end(),
                       [this](int id) { return slots_[static_cast<size_t>(id)].users == 0; });
}

int TextAtlas::Allocate(int w, int h) {
    if (w <= 0 || h <= 0) return -1;
    const int cw = ClassWidth(w + 1), ch = ClassHeight(h + 1);
    if (cw > pageSize_ || ch > maxHeight_) return -1;
    const int perShelf = pageSize_ / cw;
    auto take = [this](int id) {
        Forget(slots_[static_cast<size_t>(id)]);
        return id;
    };
    // A slot of the class never used or emptied, or one more cut along a shelf of the class.
    for (size_t i = 0; i < shelves_.size(); ++i) {
        Shelf& shelf = shelves_[i];
        if (shelf.height != ch || shelf.slotWidth != cw) continue;
        for (int id : shelf.slots) {
            const Slot& s = slots_[static_cast<size_t>(id)];
            if (s.users == 0 && s.key.empty()) return take(id);
        }
        if (shelf.cut < perShelf) return NewSlot(shelf, static_cast<int>(i));
    }
    auto newShelf = [&](int page) {
        shelves_.push_back(Shelf{page, pageTop_[static_cast<size_t>(page)], ch, cw, {}, 0});
        pageTop_[static_cast<size_t>(page)] += ch;
        return NewSlot(shelves_.back(), static_cast<int>(shelves_.size() - 1));
    };
    // A new shelf in a page with room below its shelves.
    for (int p = 0; p < Pages(); ++p)
        if (pageTop_[static_cast<size_t>(p)] + ch <= pageSize_) return newShelf(p);
    // The slot of the class whose text was let go longest ago.
    int oldest = -1;
    for (const Shelf& shelf : shelves_) {
        if (shelf.height != ch || shelf.slotWidth != cw) continue;
        for (int id : shelf.slots) {
            const Slot& s = slots_[static_cast<size_t>(id)];
            if (s.users == 0 && (oldest < 0 || s.released < slots_[static_cast<size_t>(oldest)].released)) oldest = id;
        }
    }
    if (oldest >= 0) return take(oldest);
    // A slot of a larger class that nobody draws from, the smallest such, let go longest ago.
    int roomy = -1;
    int64_t roomyArea = 0;
    for (const Shelf& shelf : shelves_) {
        if (shelf.height < ch || shelf.slotWidth < cw) continue;
        const int64_t area = static_cast<int64_t>(shelf.height) * shelf.slotWidth;
        for (int id : shelf.slots) {
            const Slot& s = slots_[static_cast<size_t>(id)];
            if (s.users != 0) continue;
            if (roomy < 0 || area < roomyArea ||
                (area == roomyArea && s.released < slots_[static_cast<size_t>(roomy)].released))
                roomy = id, roomyArea = area;
        }
    }
    if (roomy >= 0) return take(roomy);
    // A shelf of another class that nobody uses, tall enough, cut again for this one (the
    // lowest such shelf wastes least).
    int best = -1;
    for (size_t i = 0; i < shelves_.size(); ++i) {
        const Shelf& shelf = shelves_[i];
        if (shelf.height < ch || !ShelfIdle(shelf)) continue;
        if (best < 0 || shelf.height < shelves_[static_cast<size_t>(best)].height) best = static_cast<int>(i);
    }
    if (best < 0) best = MergeIdle(ch);
    if (best < 0) {
        // Another page, while the bound allows.
        if (Pages() >= maxPages_) return -1;
        pageTop_.push_back(0);
        return newShelf(Pages() - 1);
    }
    Shelf& shelf = shelves_[static_cast<size_t>(best)];
    for (int id : shelf.slots) {
        Slot& s = slots_[static_cast<size_t>(id)];
        Forget(s);
        s.shelf = -1;
    }
    shelf.slots.clear();
    shelf.cut = 0;
    shelf.slotWidth = cw;
    return NewSlot(shelf, best);
}

int TextAtlas::MergeIdle(int height) {
    // Shelves of a page lying one on the next, none drawn from, joined into one at least
    // `height` tall: short idle shelves make room for a tall text.
    for (int page = 0; page < Pages(); ++page) {
        std::vector<int> order;
        for (size_t i = 0; i < shelves_.size(); ++i)
            if (shelves_[i].page == page) order.push_back(static_cast<int>(i));
        std::sort(order.begin(), order.end(), [this](int a, int b) { return shelves_[static_cast<size_t>(a)].y < shelves_[static_cast<size_t>(b)].y; });
        for (size_t first = 0; first < order.size(); ++first) {
            int total = 0;
            size_t last = first;
            for (; last < order.size(); ++last) {
                const Shelf& sh = shelves_[static_cast<size_t>(order[last])];
                if (!ShelfIdle(sh)) break;
                if (last > first && sh.y != shelves_[static_cast<size_t>(order[last - 1])].y + shelves_[static_cast<size_t>(order[last - 1])].height)
                    break;
                total += sh.height;
                if (total >= height) break;
            }
            if (total < height || last >= order.size()) continue;
            // The first of the run takes the whole run's rows; the others go, and their slots with them.
            Shelf& keep = shelves_[static_cast<size_t>(order[first])];
            keep.height = total;
            std::vector<int> gone(order.begin() + static_cast<long>(first) + 1, order.begin() + static_cast<long>(last) + 1);
            for (int g : gone)
                for (int id : shelves_[static_cast<size_t>(g)].slots) {
                    Slot& s = slots_[static_cast<size_t>(id)];
                    Forget(s);
                    s.shelf = -1;
                }
            const int kept = order[first];
            std::sort(gone.rbegin(), gone.rend());
            int index = kept;
            for (int g : gone) {
                shelves_.erase(shelves_.begin() + g);
                if (g < index) --index;
            }
            return index;
        }
    }
    return -1;
}

int TextAtlas::Find(const std::string& key) const {
    if (key.empty()) return -1;
    auto it = byKey_.find(key);
    return it == byKey_.end() ? -1 : it->second;
}

void TextAtlas::SetKey(int slot, const std::string& key) {
    Slot& s = slots_[static_cast<size_t>(slot)];
    if (s.key == key) return;
    if (!s.key.empty()) {
        auto it = byKey_.find(s.key);
        if (it != byKey_.end() && it->second == slot) byKey_.erase(it);
    }
    s.key = key;
    if (!key.empty()) {
        // A text composed again under a key another slot holds takes the key over.
        if (auto it = byKey_.find(key); it != byKey_.end() && it->second != slot)
            slots_[static_cast<size_t>(it->second)].key.clear();
        byKey_[key] = slot;
    }
}

void TextAtlas::Acquire(int slot) { ++slots_[static_cast<size_t>(slot)].users; }

void TextAtlas::Release(int slot) {
    Slot& s = slots_[static_cast<size_t>(slot)];
    if (s.users > 0 && --s.users == 0) {
        s.released = ++clock_;
        // A slot without a key cannot be found again: it is free at once.
        if (s.key.empty()) s.pixels.clear();
    }
}

} // namespace eng
