// The quad rasterizer alone, on the kinds of copy a battle frame makes of rotated unit parts: a
// picture with a transparent margin round an opaque shape and a translucent rim, turned by a few
// degrees at every draw onto a 1920x1080 target; plain, tinted and faded, added, and an opaque
// picture covering. Prints nanoseconds per pixel written (the best of a few rounds) as BENCH lines.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/render/SoftQuad.h"

using namespace eng;

namespace {

struct Picture {
    std::vector<uint8_t> bytes;
    soft::Image image;
};

Picture Part(int w, int h, bool opaque) {
    Picture p;
    p.bytes.assign(static_cast<size_t>(w) * h * 4, 0);
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &p.bytes[(static_cast<size_t>(y) * w + x) * 4];
            const float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f, r = std::sqrt(dx * dx + dy * dy);
            const uint8_t a = opaque ? 255 : r < 0.36f ? 255 : r < 0.42f ? static_cast<uint8_t>((0.42f - r) * 4000) : 0;
            px[0] = static_cast<uint8_t>(x * 3), px[1] = static_cast<uint8_t>(y * 5), px[2] = 90, px[3] = a;
            if (a) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
        }
    p.image = soft::Image{p.bytes.data(), w, h, w * 4, x0, y0, x1, y1};
    return p;
}

double NsPerPixel(const Picture& p, float scale, soft::Blend blend, uint8_t r, uint8_t a) {
    std::vector<uint32_t> target(1920 * 1080, 0xff203040u);
    const soft::Target t{reinterpret_cast<uint8_t*>(target.data()), 1920, 1080, 1920 * 4};
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        long pixels = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 3000; ++i) {
            soft::Quad q{0, 0, p.image.w, p.image.h, float(100 + (i * 37) % 1600), float(100 + (i * 53) % 800),
                         p.image.w * scale, p.image.h * scale, float(i % 360) + 0.5f, p.image.w * scale / 2,
                         p.image.h * scale / 2};
            q.blend = blend, q.r = r, q.a = a;
            pixels += soft::DrawQuad(t, {0, 0, 1920, 1080}, p.image, q);
        }
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        if (pixels > 0) best = std::min(best, ns / static_cast<double>(pixels));
    }
    return best;
}

} // namespace

int main() {
    const Picture part = Part(96, 64, false), solid = Part(96, 64, true);
    std::printf("BENCH quad.part_ns_per_pixel %.3f ns\n", NsPerPixel(part, 1.2f, soft::Blend::Alpha, 255, 255));
    std::printf("BENCH quad.part_small_ns_per_pixel %.3f ns\n", NsPerPixel(part, 0.4f, soft::Blend::Alpha, 255, 255));
    std::printf("BENCH quad.part_tinted_ns_per_pixel %.3f ns\n", NsPerPixel(part, 1.2f, soft::Blend::Alpha, 200, 180));
    std::printf("BENCH quad.part_added_ns_per_pixel %.3f ns\n", NsPerPixel(part, 1.2f, soft::Blend::Add, 255, 255));
    std::printf("BENCH quad.cover_ns_per_pixel %.3f ns\n", NsPerPixel(solid, 1.2f, soft::Blend::None, 255, 255));
    return 0;
}
