/*
 * Shows combat numbers and words as pooled labels that float and fade. Combat code reaches it
 * through the hook set by InstallPopupHooks, which calls PopupCreate; that takes an object from
 * the pool and lets Init fill in the look of the kind. From then on Update counts the lifetime
 * down, moves and scales the root object, fades both labels and hands the root back to the pool.
 * LookOf decides which kinds exist; creation, Init and Update refuse the others.
 */
#include "ui/UIPopupText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "combat/CombatHooks.h"
#include "combat/Role.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Label.h"
#include "runtime/Debug.h"
#include "runtime/LocalizationManager.h"
#include "runtime/ObjectPoolManager.h"

namespace wg {

namespace {

constexpr const char* kFolder = "UI/Prefabs/";
constexpr const char* kTemplate = "UIPopupText";
constexpr float kShadowAlpha = 0.8f;

// Update reads fadeIn in two ways: for Damage it is the share of life left at which the popup
// turns from rising to falling, for Crit it is also a number of seconds since the start. The
// motion of Heal, Dodge and Immune does not use it.
struct Look {
    float baseScale, maxLifetime, fadeIn;
    eng::Color color;
};

// A kind without a case returns false and leaves out untouched, so a new kind needs a case here
// before it can appear.
bool LookOf(PopupType type, Look& out) {
    switch (type) {
    case PopupType::Damage: out = {0.8f, 0.8f, 0.4f, {1, 1, 1, 1}}; return true;
    case PopupType::Crit: out = {1.0f, 1.0f, 0.4f, {1, 0, 0, 1}}; return true;
    // Kept as authored; colours saturate when drawn, so this is pure green.
    case PopupType::Heal: out = {0.6f, 0.6f, 0.3f, {0, 150, 0, 1}}; return true;
    case PopupType::Dodge: out = {0.6f, 0.6f, 0.3f, {0, 0, 1, 1}}; return true;
    case PopupType::Immune: out = {0.6f, 0.6f, 0.3f, {1, 1, 1, 1}}; return true;
    default: return false;
    }
}

// Reported once: a popup template that cannot be had is not asked for again.
bool& TemplateMissing() {
    static bool missing = false;
    return missing;
}

// The scatter of the popups, in [-0.2, 0.2], from a generator of their own: how many popups were
// shown must not shift the engine's numbers that drops and spawn points draw from.
float Scatter() {
    // Must not be zero: the shifts and xors would then give zero for good.
    static uint64_t state = 0x9E3779B97F4A7C15ull;
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The top 24 bits over 2^24 give a share from 0 to just under 1, so 0 maps to -0.2 and a half
    // maps to 0.
    return -0.2f + 0.4f * static_cast<float>(static_cast<double>(state >> 40) / double(1u << 24));
}

} // namespace

bool UIPopupText::Shows(PopupType type) {
    Look l;
    return LookOf(type, l);
}

void UIPopupText::ForgetMissingTemplate() { TemplateMissing() = false; }

// 9999.9 gives "9999", while 12345 is divided to 12.345 and gives "12K". The threshold looks at
// the signed value, so -12000 stays "-12000". Infinity and NaN read "0".
std::string UIPopupText::FormatValue(float value) {
    if (!std::isfinite(value)) return "0";
    double v = value;
    if (v >= 10000) v /= 1000;
    // Adding 0 turns a negative zero into zero, so -0.5 reads "0".
    double whole = std::trunc(v) + 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f%s", whole, value >= 10000 ? "K" : "");
    return buf;
}

eng::GameObject* UIPopupText::PopupCreate(float value, Role* actor, int direction, PopupType type) {
    if (!Shows(type) || TemplateMissing()) return nullptr;
    eng::GameObject* obj = ObjectPoolManager::Take(kFolder, kTemplate);
    if (!obj) {
        TemplateMissing() = true;
        Debug::LogError("UI/Prefabs/UIPopupText missing: no floating combat text is shown");
        return nullptr;
    }
    UIPopupText* popup = nullptr;
    if (obj->transform().ChildCount() > 0)
        popup = obj->transform().GetChild(0)->gameObject().GetComponent<UIPopupText>();
    if (!popup) {
        TemplateMissing() = true;
        Debug::LogError("UI/Prefabs/UIPopupText has no UIPopupText on its first child: no floating combat text is shown");
        ObjectPoolManager::Unspawn(obj);
        return nullptr;
    }
    const eng::Vec3 at = actor ? actor->transform().Position() : eng::Vec3{0, 0, 0};
    popup->Init(value, at, direction, type);
    return obj;
}

eng::GameObject& UIPopupText::PopupObject() const {
    eng::Transform* parent = transform().Parent();
    return parent ? parent->gameObject() : gameObject();
}

bool UIPopupText::Init(float value, eng::Vec3 position, int dir, PopupType type) {
    Look look;
    if (!LookOf(type, look)) return false;
    direction = dir;
    popupType = type;
    baseScale = look.baseScale;
    MAX_LIFETIME = look.maxLifetime;
    fadeIn = look.fadeIn;
    lifetime = MAX_LIFETIME;
    returned_ = false;
    if (eng::Label* l = text.Get()) {
        switch (type) {
        case PopupType::Heal: l->SetText("+" + FormatValue(value)); break;
        case PopupType::Dodge: l->SetText(Localization::GetString("KEY.2371")); break;
        case PopupType::Immune: l->SetText(Localization::GetString("KEY.Immune")); break;
        default: l->SetText(FormatValue(value)); break;
        }
        l->color = look.color;
        if (eng::Label* s = shadow.Get()) {
            s->SetText(l->text());
            s->color.a = kShadowAlpha;
        }
    }
    // One draw shifts the three axes together, so popups spread along a diagonal: 0.1 gives an
    // offset of 0.1, 1.2 and 0.3.
    const float r = Scatter();
    PopupObject().transform().SetPosition(position + eng::Vec3{r, 1.1f + r, 0.2f + r});
    SetScale(baseScale);
    return true;
}

void UIPopupText::OnEnable() {
    lifetime = MAX_LIFETIME;
    returned_ = false;
}

void UIPopupText::Move(float dx, float dy) {
    eng::Transform& t = PopupObject().transform();
    t.SetPosition(t.Position() + eng::Vec3{dx, dy, 0});
}

void UIPopupText::SetScale(float s) { PopupObject().transform().SetLocalScale({s, s, s}); }

void UIPopupText::Update() {
    if (returned_ || !Shows(popupType)) return;
    const float dt = eng::Time::deltaTime();
    lifetime -= dt;
    const float M = MAX_LIFETIME, F = fadeIn, L = lifetime, D = static_cast<float>(direction);
    const float elapsed = M - L;
    switch (popupType) {
    // With a life of 0.8 and fadeIn 0.4 the popup rises while more than 0.32 s is left, its
    // sideways drift speeding up, then falls and shrinks. At 0.16 s left the scale is 0.8 * 0.16 /
    // 0.32 = 0.4.
    case PopupType::Damage:
        if (L > M * F) {
            Move(dt * (1 - L / M) * 1.5f * D, dt * 1.5f);
        } else {
            Move(dt * (L / M) * 1.5f * D, -dt * 1.5f);
            SetScale(baseScale * L / (M * F));
        }
        break;
    // With a life of 1 and fadeIn 0.4 the scale grows towards 0.7 in the first 0.1 s, jumps to 1.5
    // and holds until 0.4 s. The last phase starts at 0.6 / 0.4 = 1.5, so the shrinking sets in
    // without a step.
    case PopupType::Crit:
        if (elapsed < F * 0.25f) {
            Move(0, dt * 0.5f);
            SetScale(baseScale * 7 * elapsed);
        } else if (elapsed < F) {
            Move(0, dt * 0.5f);
            SetScale(baseScale * 1.5f);
        } else {
            Move(dt * (L / M) * 1.5f * D, -dt * 0.5f);
            SetScale(baseScale * L / (M * F));
        }
        break;
    default: Move(0, dt); break;
    }
    const float alpha = M > 0 ? L / M : 0;
    if (eng::Label* l = text.Get()) l->color.a = alpha;
    if (eng::Label* s = shadow.Get()) s->color.a = alpha * kShadowAlpha;
    if (L < 0) {
        // Set before the return, so a later Update cannot give the same object to the pool twice.
        returned_ = true;
        ObjectPoolManager::Unspawn(&PopupObject());
    }
}

void UIPopupText::Fields(eng::FieldVisitor& v) {
    v.Field("MAX_LIFETIME", MAX_LIFETIME);
    v.Field("fadeIn", fadeIn);
    v.Field("baseScale", baseScale);
    v.Field("text", text);
    v.Field("shadow", shadow);
    v.Field("lifetime", lifetime);
    v.Field("direction", direction);
}

void InstallPopupHooks() {
    CombatHooks::popupCreate = [](float value, Role* actor, int direction, PopupType type) {
        UIPopupText::PopupCreate(value, actor, direction, type);
    };
}

} // namespace wg
