#pragma once
namespace eng {
// Registers the UI components (Canvas, RectTransform, Image, Label, Button, Slider, Toggle).
void RegisterUiComponents();
} // namespace eng
