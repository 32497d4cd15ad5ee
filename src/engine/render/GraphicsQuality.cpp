/*
 * Holds the player's quality level and answers what it allows. The level is read from the
 * preferences on first use and cached; SetLevel updates the cache and the stored value together.
 */
#include "engine/render/GraphicsQuality.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Prefs.h"

namespace eng {

namespace {
// Negative means not read yet, the state Reset restores.
int level = -1;
constexpr const char* kNames[GraphicsQuality::kLevels] = {"Low", "Medium", "High"};
constexpr float kParticleShare[GraphicsQuality::kLevels] = {0.25f, 0.5f, 1.f};
} // namespace

int GraphicsQuality::Level() {
    if (level < 0) level = std::clamp(Prefs::GetInt(kPrefKey, kDefault), 0, kLevels - 1);
    return level;
}

int GraphicsQuality::SetLevel(int l) {
    level = std::clamp(l, 0, kLevels - 1);
    Prefs::SetInt(kPrefKey, level);
    Prefs::Save();
    return level;
}

std::string GraphicsQuality::Name(int l) { return kNames[std::clamp(l, 0, kLevels - 1)]; }

int GraphicsQuality::Particles(int count) {
    if (count <= 0) return 0;
    // Rounding up favours small bursts: at Low, 10 particles become 3 and 1 stays 1.
    const int n = static_cast<int>(std::ceil(count * kParticleShare[Level()]));
    return std::max(1, n);
}

bool GraphicsQuality::CameraShake() { return Level() > 0; }

void GraphicsQuality::Reset() { level = -1; }

} // namespace eng
