#pragma once
// Settings a player sets for comfort, kept in the preferences and read where they act:
//
//   screen shake      "ScreenShake"     1 on (default), 0 off: the camera never shakes
//   reduced flashes   "ReducedFlashes"  0 off (default), 1 on: hit sparks and blasts are drawn
//                                       at kFlashDim of their brightness
//   interface scale   "InterfaceScale"  percent, one of kScaleSteps (default 100): every overlay
//                                       and camera canvas, at once
namespace eng {
class GameObject;
}

namespace wg::ComfortSettings {

inline constexpr const char* kScreenShakeKey = "ScreenShake";
inline constexpr const char* kReducedFlashesKey = "ReducedFlashes";
inline constexpr const char* kInterfaceScaleKey = "InterfaceScale";
inline constexpr int kScaleSteps[] = {80, 90, 100, 110};
inline constexpr float kFlashDim = 0.3f;

bool ScreenShake();
void SetScreenShake(bool on);
bool ReducedFlashes();
void SetReducedFlashes(bool on);

// The stored scale, snapped to the nearest step.
int InterfaceScalePercent();
// One step up or down (held at the ends), stored and applied; returns the new percent.
int StepInterfaceScale(int d);
// Gives the canvases the stored scale (at start, and after every change).
void ApplyInterfaceScale();

// Whether an effect template is one of the bright, short flashes the setting dims.
bool IsFlash(const char* templateName);
// Dims a flash just taken from the pool when the setting is on (it keeps following the setting).
void DimIfFlash(eng::GameObject& fx, const char* templateName);

} // namespace wg::ComfortSettings
