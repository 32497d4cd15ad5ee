#pragma once
namespace eng {
// Registers the rendering components (Camera, SpriteRenderer) with the component registry.
void RegisterRenderComponents();
} // namespace eng
