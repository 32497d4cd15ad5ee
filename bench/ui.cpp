// Headless cost of the UI toolkit on the software renderer at 1920x1080: a masked scroll list of
// 200 laid-out rows under a fading canvas group, and 100 world-space bars among the sprites.
// Prints BENCH lines (milliseconds per frame), with an empty frame as the reference.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/Registration.h"
#include "engine/app/AppHost.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

using namespace eng;

namespace {

// Gives the mean wall time of a frame. The scene advances by one frame more than asked, and the
// count must be above zero because it is the divisor.
double MsPerFrame(AppHost& host, int frames) {
    host.Frame();  // warm the caches (label textures, sprites)
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) host.Frame();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
}

// Makes an object with a RectTransform; a null parent leaves it at the root. The parent is set
// before the RectTransform is added, and passing false keeps the local placement instead of the
// world one.
GameObject* Ui(Engine& engine, const std::string& name, GameObject* parent) {
    GameObject* o = engine.Create(name);
    if (parent) o->transform().SetParent(&parent->transform(), false);
    o->AddComponent<RectTransform>();
    return o;
}

void MainCamera(Engine& engine) {
    GameObject* cam = engine.Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<eng::Camera>();
}

} // namespace

int main() {
    Console::SetQuiet(true);
    Application::SetResourcesPath(WG_SOURCE_RESOURCES);
    Application::SetPersistentDataPath((std::filesystem::temp_directory_path() / "wg-bench-ui").string());
    wg::RegisterAllComponents();
    {
        // Each scene has a block of its own: at the closing brace the host is destroyed first,
        // then the engine, before the next scene creates its pair. Nothing built in one scene adds
        // to the cost of another.
        Engine engine;
        AppHost host({.headless = true});
        if (!host.Ok()) return 1;
        MainCamera(engine);
        std::printf("BENCH ui.empty_frame_ms %.3f ms\n", MsPerFrame(host, 60));
    }
    {
        Engine engine;
        AppHost host({.headless = true});
        if (!host.Ok()) return 1;
        MainCamera(engine);
        GameObject* root = Ui(engine, "Canvas", nullptr);
        root->AddComponent<Canvas>()->matchWidthOrHeight = 1;
        root->AddComponent<CanvasGroup>()->alpha = 0.9f;
        GameObject* view = Ui(engine, "View", root);
        // A row takes 72 plus 8 of spacing, so this height shows about ten of the 200 rows and the
        // mask cuts off the rest. The whole list is 200 * 72 + 199 * 8 = 15992 high.
        view->GetComponent<RectTransform>()->sizeDelta = {900, 800};
        view->AddComponent<Image>()->color = Color{0.05f, 0.1f, 0.2f, 1};
        view->AddComponent<RectMask2D>();
        GameObject* content = Ui(engine, "Content", view);
        auto* crt = content->GetComponent<RectTransform>();
        // Anchors and pivot share the top left corner, so the list stays fixed there and grows
        // downwards as its height is fitted to the rows.
        crt->anchorMin = crt->anchorMax = crt->pivot = {0, 1};
        auto* list = content->AddComponent<VerticalLayoutGroup>();
        list->spacing = 8;
        list->controlChildWidth = true;
        content->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
        for (int i = 0; i < 200; ++i) {
            GameObject* row = Ui(engine, "Row", content);
            row->GetComponent<RectTransform>()->sizeDelta = {900, 72};
            row->AddComponent<Image>()->color = Color{0.2f, 0.3f, 0.5f, 1};
            GameObject* text = Ui(engine, "Text", row);
            text->GetComponent<RectTransform>()->Stretch();
            auto* l = text->AddComponent<Label>();
            // The number makes each row's text different, so no two labels hold the same string,
            // and the colour tag puts markup into every one.
            l->SetText("Row " + std::to_string(i) + " <color=#FBCF18>gold</color>");
            l->fontSize = 32;
        }
        auto* scroll = view->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->horizontal = false;
        scroll->movementType = MovementType::Unrestricted;
        // The starting velocity has the list moving while its frames are measured, and the
        // unrestricted movement type does not hold it to the edges of the view.
        scroll->velocity = {0, 300};
        std::printf("BENCH ui.scroll_list200_frame_ms %.3f ms\n", MsPerFrame(host, 60));
        // Each press and each release finds the topmost target over the whole screen: two
        // fingers tapping at once over the list.
        scroll->StopMovement();
        // One tap here means both fingers: two presses and two releases. The printed figure is for
        // all four events, so a single event costs about a quarter of it.
        const int taps = 200;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < taps; ++i) {
            // The second finger goes down and up while the first is still held, so two pointers
            // are active at once. No frame runs inside this loop, so the time is that of the
            // pointer calls alone.
            EventSystem::PointerDown(1, {960, 540});
            EventSystem::PointerDown(2, {900, 400});
            EventSystem::PointerUp(2, {900, 400});
            EventSystem::PointerUp(1, {960, 540});
        }
        auto t1 = std::chrono::steady_clock::now();
        std::printf("BENCH ui.pointer_two_finger_tap_list200_us %.1f us\n",
                    std::chrono::duration<double, std::micro>(t1 - t0).count() / taps);
    }
    {
        Engine engine;
        AppHost host({.headless = true});
        if (!host.Ok()) return 1;
        MainCamera(engine);
        for (int i = 0; i < 100; ++i) {
            GameObject* bar = Ui(engine, "Bar", nullptr);
            // Lays the bars out in 5 rows of 20; i / 20 is an integer division and gives the row.
            // Bar 47 is column 7, row 2: x = 7 * 0.8 - 8 = -2.4 and y = 2 * 1.5 - 3 = 0.
            bar->transform().SetLocalPosition({float(i % 20) * 0.8f - 8, float(i / 20) * 1.5f - 3, 0});
            // The scale turns 60 by 10 into 0.6 by 0.1 world units, which fits the column step of
            // 0.8. Odd bars are mirrored by the negative x.
            bar->transform().SetLocalScale({i % 2 ? -0.01f : 0.01f, 0.01f, 1});
            bar->GetComponent<RectTransform>()->sizeDelta = {60, 10};
            // Every bar is a canvas of its own, so this scene measures 100 small canvases where
            // the list had one large one.
            bar->AddComponent<Canvas>()->renderMode = RenderMode::World;
            GameObject* fill = Ui(engine, "Fill", bar);
            auto* frt = fill->GetComponent<RectTransform>();
            frt->anchorMin = {0, 0};
            // The fill spans the left 70% of its bar, 42 of 60 units; the zero sizeDelta adds
            // nothing to what the anchors give.
            frt->anchorMax = {0.7f, 1};
            frt->sizeDelta = {};
            fill->AddComponent<Image>()->color = Color{0.8f, 0.1f, 0.1f, 1};
        }
        std::printf("BENCH ui.world_bars100_frame_ms %.3f ms\n", MsPerFrame(host, 60));
    }
    return 0;
}
