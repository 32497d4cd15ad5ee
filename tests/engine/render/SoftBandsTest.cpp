// Draws queued and drawn in bands of rows on several threads must land the bytes they land one
// after another on one thread: copies stretched, mirrored and blended, rotated quads, channel
// maps, fills and restores, overlapping each other and the bands' edges, over many drains.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/render/SoftBands.h"

namespace {

using namespace eng::soft;

constexpr int kW = 203, kH = 157;  // bands of uneven heights, rows of uneven lengths

struct Buffer {
    std::vector<uint8_t> bytes;
    int w = 0, h = 0, pitch = 0;
    Buffer(int width, int height, unsigned seed) : w(width), h(height), pitch(width * 4 + 12) {
        bytes.resize(static_cast<size_t>(pitch) * h);
        std::mt19937 rng(seed);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    }
    Target AsTarget() { return Target{bytes.data(), w, h, pitch}; }
};

// RGBA art: random colours, alpha clear, opaque or in between, its pixels with alpha inset.
struct Art {
    Buffer buffer;
    Image image;
    Art(int w, int h, unsigned seed) : buffer(w, h, seed) {
        std::mt19937 rng(seed + 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t& a = buffer.bytes[static_cast<size_t>(y) * buffer.pitch + x * 4 + 3];
                const unsigned pick = rng() % 3;
                a = x < 2 || y < 1 ? 0 : pick == 0 ? 255 : pick == 1 ? 0 : a;
            }
        image = Image{buffer.bytes.data(), w, h, buffer.pitch, 2, 1, w, h};
    }
};

// One scripted frame's worth of draws, the same for every queue it is given to.
void Script(BandQueue& q, Target t, const std::vector<Art>& art, const std::vector<uint8_t>& tables,
            const std::vector<uint8_t>& saved, unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    const Blend blends[] = {Blend::None, Blend::Alpha, Blend::Add};
    for (int i = 0; i < 160; ++i) {
        const Art& a = art[static_cast<size_t>(pick(0, static_cast<int>(art.size()) - 1))];
        const Clip clip = pick(0, 3) == 0 ? Clip{pick(-5, 60), pick(-5, 60), pick(100, kW + 5), pick(80, kH + 5)}
                                          : Clip{0, 0, kW, kH};
        // What copies and quads share: a source rectangle, mirroring, fading and a blend.
        auto common = [&](auto& d) {
            d.sw = pick(1, a.image.w), d.sh = pick(1, a.image.h);
            d.sx = pick(0, a.image.w - d.sw), d.sy = pick(0, a.image.h - d.sh);
            d.flipX = pick(0, 1), d.flipY = pick(0, 1);
            d.a = static_cast<uint8_t>(pick(0, 1) ? 255 : pick(1, 255));
            d.blend = blends[pick(0, 2)];
        };
        switch (pick(0, 9)) {
        case 0:
        case 1:
        case 2:
        case 3: {
            Copy c;
            common(c);
            c.dx = pick(-40, kW), c.dy = pick(-40, kH), c.dw = pick(1, 120), c.dh = pick(1, 120);
            c.mirrorStretched = pick(0, 3) == 0;
            c.r = static_cast<uint8_t>(pick(0, 1) ? 255 : pick(0, 255));
            q.Copy(t, clip, a.image, c);
            break;
        }
        case 4:
        case 5:
        case 6: {
            Quad d;
            common(d);
            d.dx = static_cast<float>(pick(-40, kW)) + 0.37f, d.dy = static_cast<float>(pick(-40, kH)) - 0.21f;
            d.dw = static_cast<float>(pick(2, 90)) * 1.13f, d.dh = static_cast<float>(pick(2, 90)) * 0.91f;
            d.angle = static_cast<float>(pick(-360, 360)) * 0.7f, d.cx = d.dw * 0.4f, d.cy = d.dh * 0.6f;
            d.g = static_cast<uint8_t>(pick(0, 1) ? 255 : pick(0, 255));
            q.Quad(t, clip, a.image, d);
            break;
        }
        case 7:
            q.Map(t, {pick(-10, kW), pick(-10, kH), pick(0, kW + 10), pick(0, kH + 10)},
                  tables.data() + 1024 * pick(0, 1), pick(0, 1) ? 128 : 0);
            break;
        case 8:
            q.Fill(t, {pick(-10, kW), pick(-10, kH), pick(0, kW + 10), pick(0, kH + 10)}, static_cast<uint32_t>(rng()));
            break;
        case 9:
            if (pick(0, 5) == 0) q.Restore(t, saved.data());
            break;
        }
        // Now and then something outside the queue needs the target as drawn so far, or a frame
        // is handed over to be drawn while the next one is queued.
        if (pick(0, 40) == 0) q.Drain();
        else if (pick(0, 30) == 0) q.Submit();
    }
    q.Drain();
}

TEST(SoftBands, ThreadedBandsLandTheBytesOfOneThread) {
    std::vector<Art> art;
    art.emplace_back(24, 20, 1u);
    art.emplace_back(7, 5, 2u);
    art.emplace_back(61, 33, 3u);
    std::vector<uint8_t> tables(2048);
    std::mt19937 rng(9);
    for (uint8_t& b : tables) b = static_cast<uint8_t>(rng());
    const Buffer saved(kW, kH, 77u);

    for (const int threads : {2, 3, 8}) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(::testing::Message() << threads << " threads, script " << seed);
            Buffer one(kW, kH, seed * 31), many(kW, kH, seed * 31);
            BandQueue serial(1), banded(threads);
            Script(serial, one.AsTarget(), art, tables, saved.bytes, seed);
            Script(banded, many.AsTarget(), art, tables, saved.bytes, seed);
            ASSERT_EQ(0, std::memcmp(one.bytes.data(), many.bytes.data(), one.bytes.size()));
        }
    }
}

// Many drains in a row, each a handful of draws: a thread still busy with one drain when the next
// starts must neither take nor lose a band of it.
TEST(SoftBands, BackToBackDrainsLoseNoBand) {
    Buffer one(kW, kH, 5u), many(kW, kH, 5u);
    BandQueue serial(1), banded(6);
    for (int i = 0; i < 3000; ++i) {
        const int y = i % kH;
        const Clip rows{0, y, kW, std::min(kH, y + 1 + i % 7)};
        const uint32_t word = 0x9e3779b9u * static_cast<uint32_t>(i + 1);
        for (BandQueue* q : {&serial, &banded}) {
            Target t = q == &serial ? one.AsTarget() : many.AsTarget();
            q->Fill(t, rows, word);
            q->Fill(t, {i % kW, 0, i % kW + 1, kH}, ~word);
            q->Drain();
        }
    }
    ASSERT_EQ(0, std::memcmp(one.bytes.data(), many.bytes.data(), one.bytes.size()));
}

// Pixels handed over while draws of them are queued, or being drawn, are let go after those draws,
// not before; with nothing queued or being drawn, at once.
TEST(SoftBands, ReleasesWaitForTheQueuedDraws) {
    Buffer target(kW, kH, 3u);
    BandQueue q(4);
    struct Seen {
        const Buffer* target;
        int calls = 0;
        bool filledFirst = false;
    } seen{&target};
    auto release = [](void* p) {
        auto* s = static_cast<Seen*>(p);
        ++s->calls;
        uint32_t px;
        std::memcpy(&px, s->target->bytes.data() + static_cast<size_t>(kH - 1) * s->target->pitch, 4);
        s->filledFirst = px == 0xff102030u;
    };
    q.Fill(target.AsTarget(), {0, 0, kW, kH}, 0xff102030u);
    q.AfterDrain(release, &seen);
    EXPECT_EQ(seen.calls, 0);
    q.Drain();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.filledFirst);
    q.AfterDrain(release, &seen);
    EXPECT_EQ(seen.calls, 2);

    q.Fill(target.AsTarget(), {0, 0, kW, kH}, 0u);
    q.Submit();
    q.Fill(target.AsTarget(), {0, 0, kW, kH}, 0xff102030u);
    q.AfterDrain(release, &seen);  // after the draws queued behind the frame being drawn
    EXPECT_EQ(seen.calls, 2);
    q.Submit();
    EXPECT_EQ(seen.calls, 2);
    q.Drain();
    EXPECT_EQ(seen.calls, 3);
    EXPECT_TRUE(seen.filledFirst);
}

} // namespace
