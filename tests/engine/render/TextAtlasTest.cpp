// The bookkeeping of the shared text pages: slots never overlap and keep a transparent pixel
// between texts, held slots are never given away, a let-go text is found again until its slot is
// needed, and the pages stay within their bound however texts come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/render/TextAtlas.h"

namespace {

using eng::TextAtlas;

bool Overlap(const TextAtlas::Place& a, const TextAtlas::Place& b) {
    return a.page == b.page && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Texts of the sizes a battle shows (damage numbers growing and shrinking, labels of all widths)
// come and go at random; every held slot fits its text with the gutter, lies in its page and
// overlaps no other held slot.
TEST(TextAtlas, HeldSlotsFitTheirTextsAndNeverOverlap) {
    TextAtlas atlas(512, 3, 128);
    std::mt19937 rng(7);
    struct Held {
        int slot, w, h;
    };
    std::vector<Held> held;
    int refused = 0;
    for (int step = 0; step < 4000; ++step) {
        if (!held.empty() && (held.size() > 30 || rng() % 3 == 0)) {
            const size_t i = rng() % held.size();
            atlas.Release(held[i].slot);
            held.erase(held.begin() + static_cast<long>(i));
            continue;
        }
        const int w = 1 + static_cast<int>(rng() % 150), h = 1 + static_cast<int>(rng() % 60);
        const int slot = atlas.Allocate(w, h);
        if (slot < 0) {
            ++refused;
            continue;
        }
        atlas.Acquire(slot);
        if (rng() % 2) {
            atlas.SetKey(slot, "text " + std::to_string(step));
        }
        held.push_back({slot, w, h});
        for (const Held& a : held) {
            const TextAtlas::Place p = atlas.PlaceOf(a.slot);
            ASSERT_GE(p.w, a.w + 1);
            ASSERT_GE(p.h, a.h + 1);
            ASSERT_TRUE(p.page >= 0 && p.page < atlas.Pages());
            ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.w <= 512 && p.y + p.h <= 512);
            for (const Held& b : held)
                if (a.slot != b.slot) ASSERT_FALSE(Overlap(p, atlas.PlaceOf(b.slot))) << a.slot << " and " << b.slot;
        }
    }
    EXPECT_LE(atlas.Pages(), 3);
    // Thirty texts at a time of up to 150 x 60 always fit in three pages.
    EXPECT_EQ(refused, 0);
    // Nor do the slots grow without bound as shelves are cut again.
    EXPECT_LT(atlas.SlotCount(), 600u);
}

TEST(TextAtlas, ALetGoTextIsFoundUntilItsSlotIsNeeded) {
    TextAtlas atlas(256, 1, 64);
    const int a = atlas.Allocate(100, 30);
    ASSERT_GE(a, 0);
    atlas.Acquire(a);
    atlas.SetKey(a, "12K");
    atlas.Release(a);
    EXPECT_EQ(atlas.Find("12K"), a) << "let go but kept";
    EXPECT_EQ(atlas.Find(""), -1);
    // The page fills with held texts of the same class; the kept one goes last.
    std::vector<int> held;
    for (int i = 0; i < 64; ++i) {
        const int s = atlas.Allocate(100, 30);
        if (s < 0) break;
        atlas.Acquire(s);
        held.push_back(s);
    }
    EXPECT_EQ(atlas.Find("12K"), -1) << "given to another text";
    EXPECT_NE(std::find(held.begin(), held.end(), a), held.end());
    EXPECT_EQ(atlas.Allocate(100, 30), -1) << "every slot is held";
    EXPECT_EQ(atlas.Pages(), 1);
    // Too large for a slot at all.
    EXPECT_EQ(atlas.Allocate(300, 10), -1);
    EXPECT_EQ(atlas.Allocate(10, 70), -1);
}

TEST(TextAtlas, HeldSlotsAreNeverGivenAway) {
    TextAtlas atlas(256, 1, 128);
    const int kept = atlas.Allocate(50, 20);
    atlas.Acquire(kept);
    atlas.SetKey(kept, "kept");
    // Texts of all sizes come and go around it.
    for (int i = 0; i < 500; ++i) {
        const int s = atlas.Allocate(10 + i % 200, 5 + (i * 7) % 100);
        ASSERT_NE(s, kept);
        if (s >= 0) {
            atlas.Acquire(s);
            atlas.Release(s);
        }
    }
    EXPECT_EQ(atlas.Find("kept"), kept);
    EXPECT_EQ(atlas.Users(kept), 1);
}

// A page cut into short shelves that nobody draws from any more still takes a tall text: the
// idle shelves are joined.
TEST(TextAtlas, ShortIdleShelvesMakeRoomForATallText) {
    TextAtlas atlas(256, 1, 128);
    std::vector<int> slots;
    for (int s; (s = atlas.Allocate(200, 10)) >= 0;) {
        atlas.Acquire(s);
        slots.push_back(s);
    }
    ASSERT_GT(slots.size(), 10u);
    for (int s : slots) atlas.Release(s);
    const int tall = atlas.Allocate(200, 100);
    ASSERT_GE(tall, 0);
    EXPECT_GE(atlas.PlaceOf(tall).h, 101);
}

} // namespace
