#pragma once

namespace wg {
// Registers the camera components (Camera2DFollow, CameraShake, Parallaxing, Tiling) and their
// methods called by name (mode switches, DoShake, StopShake).
void RegisterCameraComponents();
}
