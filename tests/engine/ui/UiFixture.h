#pragma once
// A headless 100x100 screen with one overlay canvas of the same reference size (1 unit = 1 pixel).
#include "../render/RenderFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace wgtest {

class UiFixture : public RenderFixture {
protected:
    explicit UiFixture(int w = 100, int h = 100) : RenderFixture(w, h) {}

    void SetUp() override {
        RenderFixture::SetUp();
        if (!host.Ok()) return;
        canvasObj = engine.Create("Canvas");
        canvas = canvasObj->AddComponent<eng::Canvas>();
        canvas->referenceResolution = {float(host.renderer()->Width()), float(host.renderer()->Height())};
        canvasObj->AddComponent<eng::RectTransform>();
    }

    // A child of `parent` (the canvas by default) covering canvas rectangle {x, y, w, h} (y up).
    eng::GameObject* Element(const std::string& name, eng::Rect r, eng::GameObject* parent = nullptr) {
        eng::GameObject* o = engine.Create(name);
        o->transform().SetParent(&(parent ? parent : canvasObj)->transform(), false);
        auto* rt = o->AddComponent<eng::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.w, r.h};
        return o;
    }

    eng::GameObject* canvasObj = nullptr;
    eng::Canvas* canvas = nullptr;
};

} // namespace wgtest
