#pragma once
// A material is a colour and a shader kind shared by the renderers that use it. Renderers start on
// the shared default; asking a renderer for its own material gives it a private copy, and several
// renderers can share one copy (a unit's body parts fade and tint together).
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/RenderTypes.h"

namespace eng {

class Material {
public:
    Material(std::string name, ShaderKind shader, Color color = Color::White())
        : name(std::move(name)), shader(shader), color(color) {}

    std::string name;
    ShaderKind shader = ShaderKind::Default;
    Color color = Color::White();

    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    // The shared built-in materials by name: "Sprites/Default", "Custom/UI/Grayscale",
    // "Custom/Stone", "Sprites/Additive". Unknown names give nullptr.
    static std::shared_ptr<Material> Find(std::string_view name);
    // Find for a name read from a template: an unknown name logs a warning and gives nullptr
    // (the renderer then draws with Sprites/Default).
    static std::shared_ptr<Material> FindNamed(std::string_view name);
    static std::shared_ptr<Material> Default();
    // The shader kind behind a shader name (Default for unknown names).
    static ShaderKind ShaderFromName(std::string_view name);
};

} // namespace eng
