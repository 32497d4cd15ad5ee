#pragma once
namespace eng {
// Registers the UI components: canvases and their groups, rect transforms, layout groups and
// fitters, masks, images, labels, buttons, sliders, toggles and their groups, scroll views.
void RegisterUiComponents();
} // namespace eng
