/*
 * Maps shader names to shader kinds through one table and hands out one shared material per entry.
 * Find does the lookup, and both FindNamed and Default build on it.
 */
#include "engine/render/Material.h"

#include "engine/core/Console.h"

namespace eng {

namespace {
struct Named {
    std::string_view name;
    ShaderKind kind;
};
constexpr Named kShaders[] = {
    {"Sprites/Default", ShaderKind::Default},
    {"Custom/UI/Grayscale", ShaderKind::Grayscale},
    {"Custom/Stone", ShaderKind::Stone},
    {"Sprites/Additive", ShaderKind::Additive},
};
} // namespace

ShaderKind Material::ShaderFromName(std::string_view name) {
    for (const Named& n : kShaders)
        if (n.name == name) return n.kind;
    return ShaderKind::Default;
}

std::shared_ptr<Material> Material::Find(std::string_view name) {
    static std::shared_ptr<Material> shared[std::size(kShaders)];
    for (size_t i = 0; i < std::size(kShaders); ++i) {
        if (kShaders[i].name != name) continue;
        // Created on first request; later callers get the same object, so changing its colour
        // affects everyone who holds it. Clone gives an independent copy.
        if (!shared[i]) shared[i] = std::make_shared<Material>(std::string(kShaders[i].name), kShaders[i].kind);
        return shared[i];
    }
    return nullptr;
}

std::shared_ptr<Material> Material::FindNamed(std::string_view name) {
    auto m = Find(name);
    // An empty name counts as no material given and returns null without a warning.
    if (!m && !name.empty()) Console::Warn("Unknown material \"" + std::string(name) + "\"; using Sprites/Default");
    return m;
}

std::shared_ptr<Material> Material::Default() { return Find("Sprites/Default"); }

} // namespace eng
