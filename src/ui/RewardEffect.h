#pragma once
// The currency collection effect: gems, coins or runes springing out where the player saw the
// amount and flying to the currency bar. Each effect template ("FX/ui_fx_gemCollect",
// "FX/ui_fx_coinCollect", "FX/ui_fx_runeCollect") is an overlay canvas with a CurrencyEffect and a
// ParticleEmitter; the effect destroys itself once its particles have landed.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {
class ParticleEmitter;
}

namespace wg {

class CurrencyEffect : public eng::Component {
public:
    static constexpr float kBurstTime = 1.0f;
    static constexpr int kMaxParticles = 50;

    eng::Ref<eng::ParticleEmitter> emitter;

    // Puts the emitter over the world point (x, y), seen through the main camera.
    void Place(eng::Vec3 world);
    // The particles for an amount: min(count, 50), and 1 below 2.
    static int ParticlesFor(int count);

    void Fields(eng::FieldVisitor& v) override;
};

inline constexpr const char* kGemEffect = "FX/ui_fx_gemCollect";
inline constexpr const char* kCoinEffect = "FX/ui_fx_coinCollect";
inline constexpr const char* kRuneEffect = "FX/ui_fx_runeCollect";

namespace Utils {
// Plays the effect of template `path` for `count` units at the world point `position`: one burst
// at 1.0 s. The effect, or nullptr when the template cannot be had (logged).
CurrencyEffect* RewardEffect(const std::string& path, int count, eng::Vec3 position);
// The world point of a screen point (pixels from the bottom-left) through the main camera; the
// point itself without a camera.
eng::Vec3 ScreenToWorld(eng::Vec2 screen);
} // namespace Utils

void RegisterRewardEffects();

} // namespace wg
