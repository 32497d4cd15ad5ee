// Headless drawing cost: the loading screen, and a field of world sprites, on the software
// renderer at 1920x1080. Prints BENCH lines (milliseconds per frame).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/Registration.h"
#include "engine/app/AppHost.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/SoftQuad.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Slider.h"

using namespace eng;

namespace {

// Averages over `frames`, which must be above zero; the first frame is drawn before the clock
// starts and is not counted.
double MsPerFrame(AppHost& host, int frames) {
    host.Frame();  // warm the caches
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) host.Frame();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
}

// The quad rasterizer alone: a 200x200 picture with a transparent margin and a translucent band,
// turned by a few degrees at every draw, onto a 1920x1080 target; nanoseconds per pixel written.
double SoftQuadNsPerPixel() {
    constexpr int n = 200;
    // Starts fully transparent; the loops fill only the inner 160x160, which leaves a clear margin
    // of 20 pixels.
    std::vector<uint8_t> picture(n * n * 4, 0);
    for (int y = 20; y < n - 20; ++y)
        for (int x = 20; x < n - 20; ++x) {
            uint8_t* p = &picture[(static_cast<size_t>(y) * n + x) * 4];
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 90;
            // Rows 20 to 39 are half transparent and rows 40 to 179 opaque, so both blending and
            // plain copying are exercised.
            p[3] = y < 40 ? 128 : 255;
        }
    std::vector<uint32_t> target(1920 * 1080, 0xff203040u);
    const soft::Target t{reinterpret_cast<uint8_t*>(target.data()), 1920, 1080, 1920 * 4};
    // The last four values bound the pixels that are not fully transparent, with the end
    // exclusive: 20 up to 180. They have to follow the loops above if the margin changes.
    const soft::Image image{picture.data(), n, n, n * 4, 20, 20, n - 20, n - 20};
    long pixels = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000; ++i) {
        // The multipliers share no factor with 1600 and 800, so the draws scatter over the target.
        // The extra 0.5 keeps the angle off multiples of 90 degrees, so no draw is axis-aligned.
        // The last two values are half the drawn side of 220.
        soft::Quad q{0, 0, n, n, float(100 + (i * 37) % 1600), float(100 + (i * 53) % 800), n * 1.1f, n * 1.1f,
                     float(i % 360) + 0.5f, n * 0.55f, n * 0.55f};
        pixels += soft::DrawQuad(t, {0, 0, 1920, 1080}, image, q);
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    // Gives 0 instead of dividing by zero when nothing was drawn.
    return pixels > 0 ? ns / static_cast<double>(pixels) : 0;
}

} // namespace

int main() {
    std::printf("BENCH render.soft_quad_ns_per_pixel %.3f ns\n", SoftQuadNsPerPixel());
    Console::SetQuiet(true);
    // Set before either scene loads its template or sprite from there.
    Application::SetResourcesPath(WG_SOURCE_RESOURCES);
    Application::SetPersistentDataPath((std::filesystem::temp_directory_path() / "wg-bench-render").string());
    wg::RegisterAllComponents();
    {
        // Each scene has its own block, so its engine and host are gone before the next pair is
        // made. The host is declared second and so destroyed first.
        Engine engine;
        AppHost host({.headless = true});
        if (!host.Ok()) return 1;
        auto tpl = Resources::LoadTemplate("UI/Prefabs/LoadingScreen");
        if (!tpl) return 1;
        tpl->Instantiate();
        // Without a ProgressBar object the value is left alone and the frame is still measured.
        if (GameObject* bar = engine.Find("ProgressBar")) bar->GetComponent<Slider>()->SetValue(50);
        std::printf("BENCH render.loading_frame_ms %.3f ms\n", MsPerFrame(host, 60));
    }
    {
        Engine engine;
        AppHost host({.headless = true});
        if (!host.Ok()) return 1;
        GameObject* cam = engine.Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        // Loaded once and shared by all 2000 renderers.
        auto sprite = Sprite::Load("UI/LoadingScreen/Emblem");
        for (int i = 0; i < 2000; ++i) {
            GameObject* o = engine.Create("s");
            // Builds 50 columns of 40 rows. For i = 79 the column is 1 and the row 39, giving x =
            // -8.15 and y = 4.75, with y used as the depth too.
            float y = float(i % 40) * 0.25f - 5;
            o->transform().SetLocalPosition({float(i / 40) * 0.35f - 8.5f, y, y});
            // Every second sprite is mirrored by a negative x scale, so flipped drawing is part of
            // the cost.
            o->transform().SetLocalScale({i % 2 ? -0.3f : 0.3f, 0.3f, 1});
            o->AddComponent<SpriteRenderer>()->SetSprite(sprite);
        }
        std::printf("BENCH render.sprites2000_frame_ms %.3f ms\n", MsPerFrame(host, 30));
        std::printf("BENCH render.frame_budget_ms %.3f ms\n", 1000.0 / 60);
    }
    return 0;
}
