/*
 * Puts a pooled tutorial tip on screen and freezes the game while it is up. Show takes a panel and
 * hands it to Init, which fills in the text, wires OK, centres the mask on the target and places
 * the text box by the mask's position. Init ends by recording the panel in shown and requesting
 * the freeze. OnDisable releases the freeze and clears shown, so a panel hidden without Close is
 * handled too.
 */
#include "ui/UITutoStep.h"

#include <cmath>
#include <cstdio>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "runtime/Debug.h"
#include "runtime/ObjectPoolManager.h"

namespace wg {

namespace {
eng::Ref<UITutoStep> shown;
} // namespace

UITutoStep* UITutoStep::Show(const std::string& t, std::function<void()> onOK, std::function<void()>, eng::Vec3 target) {
    eng::GameObject* o = ObjectPoolManager::Take("UI/Prefabs/", "UITutoStep");
    UITutoStep* step = o ? o->GetComponentInChildren<UITutoStep>() : nullptr;
    if (!step) {
        Debug::LogError("No tip panel UI/Prefabs/UITutoStep: " + t);
        if (o) ObjectPoolManager::Unspawn(o);
        return nullptr;
    }
    step->Init(t, std::move(onOK), target);
    return step;
}

UITutoStep* UITutoStep::Showing() {
    UITutoStep* s = shown.Get();
    return s && s->gameObject().ActiveInHierarchy() ? s : nullptr;
}

// Later tests override earlier ones, so the vertical choice survives only for x from 100 to 300:
// {200, 150} gives the lower part, {0, 150} the right half.
UITutoStep::Anchors UITutoStep::TextAnchors(eng::Vec2 anchored) {
    Anchors a{{0.1f, 0.5f}, {0.9f, 0.9f}, {0.5f, 1}};
    if (anchored.y + 50 > 150) a = {{0.1f, 0.1f}, {0.9f, 0.5f}, {0.5f, 0}};
    if (anchored.x < 100) a = {{0.5f, 0.1f}, {0.9f, 0.9f}, {1, 0.5f}};
    if (anchored.x > 300) a = {{0.1f, 0.1f}, {0.5f, 0.9f}, {0, 0.5f}};
    return a;
}

void UITutoStep::Init(const std::string& t, std::function<void()> onOK, eng::Vec3 target) {
    if (eng::Label* l = text.Get()) l->SetText(t);
    eng::Ref<UITutoStep> self(this);
    if (eng::Button* b = btnOk.Get()) {
        // A pooled panel may still carry the previous tip's listeners, and its old action would
        // run again.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(std::move(onOK));
        b->onClick.AddListener([self] {
            if (UITutoStep* s = self.Get()) s->Close();
        });
    }
    // The spotlight is placed in the canvas's units, from the screen's centre.
    eng::RectTransform* m = mask.Get();
    const eng::RectTransform* root = GetComponent<eng::RectTransform>();
    const eng::Canvas* canvas = root ? root->RootCanvas() : nullptr;
    if (m && canvas) {
        const eng::CanvasPlacement p = canvas->Placement();
        const eng::Rect area = canvas->CanvasRect();
        // On whole pixels, so that the veil's pieces meet without a seam.
        const eng::Vec2 at{std::round(target.x), std::round(target.y)};
        // With origin 0, scale 2 and a 960 by 540 canvas, a target at (1440, 810) becomes (720,
        // 405) here and (240, 135) from the centre.
        const eng::Vec2 units{(at.x - p.origin.x) / p.sx, (at.y - p.origin.y) / p.sy};
        m->anchorMin = m->anchorMax = {0.5f, 0.5f};
        m->anchoredPosition = {units.x - area.w * 0.5f, units.y - area.h * 0.5f};
    }
    if (eng::RectTransform* box = textPanel.Get()) {
        const Anchors a = TextAnchors(m ? m->anchoredPosition : eng::Vec2{});
        box->anchorMin = a.min;
        box->anchorMax = a.max;
        box->pivot = a.pivot;
        box->anchoredPosition = {};
        // The box keeps its own size at the far side of its anchors.
        const eng::Rect area = canvas ? canvas->CanvasRect() : eng::Rect{0, 0, 1920, 1080};
        // sizeDelta adds to the span between the anchors. On 1920 by 1080 the upper box spans 1536
        // by 432, so {-776, -102} brings it to 760 by 330.
        box->sizeDelta = {kBoxSize.x - (a.max.x - a.min.x) * area.w, kBoxSize.y - (a.max.y - a.min.y) * area.h};
        const eng::Rect r = box->CanvasRect();
        char buf[128];
        std::snprintf(buf, sizeof buf, "Tuto text box (x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.w, r.h);
        Debug::Log(buf);
    }
    shown = self;
    // Init on a panel that is still open keeps the token it holds; a second request would
    // overwrite it.
    if (!freeze_) freeze_ = eng::GameSpeed::Freeze("tutorial");
}

void UITutoStep::Close() {
    // Guards against re-entry while Unspawn or SetActive below is still running.
    if (closing_) return;
    closing_ = true;
    eng::GameSpeed::Release(freeze_);
    ObjectPoolManager::Unspawn(&gameObject());
    if (gameObject().ActiveInHierarchy()) gameObject().SetActive(false);
    closing_ = false;
}

void UITutoStep::OnEnable() { closing_ = false; }

void UITutoStep::OnDisable() {
    // Hidden by anything (closed, a pool cleared, the scene going): the game must not stay frozen.
    eng::GameSpeed::Release(freeze_);
    // Another panel may have taken over shown since, and its entry must stay.
    if (shown.Get() == this) shown = {};
}

void UITutoStep::Fields(eng::FieldVisitor& v) {
    v.Field("text", text);
    v.Field("textPanel", textPanel);
    v.Field("mask", mask);
    v.Field("btnOk", btnOk);
}

void RegisterTutoStep() { eng::ComponentRegistry::Register<UITutoStep>("UITutoStep"); }

} // namespace wg
