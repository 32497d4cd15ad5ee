#pragma once

namespace wg {
// Registers the camera components (Camera2DFollow, CameraShake, Parallaxing, Tiling) and their
// methods called by name (mode switches, DoShake, StopShake).
void RegisterCameraComponents();
// Skills shake the scene's camera through CameraShake::Request (a no-op without a shake
// component); part of the registration.
void InstallCameraShakeHook();
}
