/*
 * Spawns a burst of currency particles at a world position and sends it towards the matching
 * counter of the currency bar. RewardEffect instantiates the template, makes sure it has an
 * emitter, places it in canvas units, aims it, then replaces its bursts and plays it. The emitter
 * is marked to be destroyed when done, so callers need not clean up.
 */
#include "ui/RewardEffect.h"

#include <algorithm>

#include "engine/assets/Template.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/RectTransform.h"
#include "runtime/Debug.h"
#include "runtime/ResourcesLoader.h"
#include "ui/UICurrency.h"

namespace wg {

int CurrencyEffect::ParticlesFor(int count) {
    const int n = std::min(count, kMaxParticles);
    // A count of 1, 0 or less still shows one particle; larger counts are capped at kMaxParticles.
    return n < 2 ? 1 : n;
}

void CurrencyEffect::Place(eng::Vec3 world) {
    eng::ParticleEmitter* e = emitter.Get();
    if (!e) return;
    // Without a main camera the world position is taken as screen pixels.
    eng::Vec2 screen{world.x, world.y};
    if (const eng::Camera* cam = eng::Camera::Main()) {
        const eng::Vec3 s = cam->WorldToScreenPoint({world.x, world.y, 0});
        screen = {s.x, s.y};
    }
    eng::RectTransform* rt = e->gameObject().GetComponent<eng::RectTransform>();
    if (!rt) return;
    const eng::Canvas* canvas = rt->RootCanvas();
    const float k = canvas ? canvas->ScaleFactor() : 1.f;
    // Both anchors go to the parent's lower left corner, so the position below is measured from
    // the same origin as screen pixels.
    rt->anchorMin = rt->anchorMax = {0, 0};
    // Pixels become canvas units: x = 960 at scale 2 gives 480. A scale of 0 or less counts as 1
    // to avoid a bad division.
    rt->anchoredPosition = {screen.x / (k > 0 ? k : 1), screen.y / (k > 0 ? k : 1)};
}

void CurrencyEffect::Fields(eng::FieldVisitor& v) { v.Field("emitter", emitter); }

namespace Utils {

eng::Vec3 ScreenToWorld(eng::Vec2 screen) {
    if (const eng::Camera* cam = eng::Camera::Main()) return cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    return {screen.x, screen.y, 0};
}

CurrencyEffect* RewardEffect(const std::string& path, int count, eng::Vec3 position) {
    auto tmpl = ResourcesLoader::LoadTemplate(path);
    if (!tmpl) {
        Debug::LogError("Reward effect " + path + " missing");
        return nullptr;
    }
    eng::GameObject* obj = tmpl->Instantiate();
    CurrencyEffect* fx = obj ? obj->GetComponentInChildren<CurrencyEffect>() : nullptr;
    eng::ParticleEmitter* e = fx ? fx->emitter.Get() : nullptr;
    if (!e) {
        Debug::LogError("Reward effect " + path + " has no currency effect with an emitter");
        // The object already exists at this point, so it must be destroyed or it would stay in the
        // scene.
        if (obj) eng::World::Destroy(obj);
        return nullptr;
    }
    fx->Place(position);
    // The currency flies into the bar of the screen the player sees (the preparation screen's
    // once the battle is left), not to a fixed corner.
    if (UICurrency* bar = UICurrency::Target()) {
        eng::Label* label = path == kGemEffect ? bar->gem.Get() : path == kCoinEffect ? bar->coin.Get() : path == kRuneEffect ? bar->rune.Get() : nullptr;
        // Any other path finds no label, and the emitter keeps the target it came with.
        if (label) e->target = eng::Ref<eng::GameObject>(&label->gameObject());
    }
    // Removes the template's own bursts, so only the one sized by count is fired.
    e->ClearBursts();
    e->AddBurst(CurrencyEffect::kBurstTime, CurrencyEffect::ParticlesFor(count));
    e->destroyWhenDone = true;
    e->Play();
    return fx;
}

} // namespace Utils

void RegisterRewardEffects() { eng::ComponentRegistry::Register<CurrencyEffect>("CurrencyEffect"); }

} // namespace wg
