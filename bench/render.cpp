// Headless drawing cost: the loading screen, and a field of world sprites, on the software
// renderer at 1920x1080. Prints BENCH lines (milliseconds per frame).
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/Registration.h"
#include "engine/app/AppHost.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Slider.h"

using namespace eng;

namespace {

double MsPerFrame(AppHost& host, int frames) {
    host.Frame();  // warm the caches
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) host.Frame();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
}

} // namespace

int main() {
    Console::SetQuiet(true);
    Application::SetResourcesPath(WG_SOURCE_RESOURCES);
    Application::SetPersistentDataPath((std::filesystem::temp_directory_path() / "wg-bench-render").string());
    wg::RegisterAllComponents();
    {
        Engine engine;
        AppHost host({.headless = true});
        if (!host.Ok()) return 1;
        auto tpl = Resources::LoadTemplate("UI/Prefabs/LoadingScreen");
        if (!tpl) return 1;
        tpl->Instantiate();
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
        auto sprite = Sprite::Load("UI/LoadingScreen/Emblem");
        for (int i = 0; i < 2000; ++i) {
            GameObject* o = engine.Create("s");
            float y = float(i % 40) * 0.25f - 5;
            o->transform().SetLocalPosition({float(i / 40) * 0.35f - 8.5f, y, y});
            o->transform().SetLocalScale({i % 2 ? -0.3f : 0.3f, 0.3f, 1});
            o->AddComponent<SpriteRenderer>()->SetSprite(sprite);
        }
        std::printf("BENCH render.sprites2000_frame_ms %.3f ms\n", MsPerFrame(host, 30));
        std::printf("BENCH render.frame_budget_ms %.3f ms\n", 1000.0 / 60);
    }
    return 0;
}
