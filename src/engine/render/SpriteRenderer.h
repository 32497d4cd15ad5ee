#pragma once
// Draws a sprite at its object's transform. Painter's order: sorting layer, then depth (world z,
// larger first, so objects lower on the ground, with smaller z, are in front), then order in
// layer, then the order renderers were enabled. Negative scale mirrors; colour components above 1
// saturate when drawn.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatedProperty.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace eng {

class Camera;
class Renderer;

// Sorting layer names in drawing order (the first is drawn first).
namespace SortingLayers {
void Define(std::vector<std::string> names);
// Index of a named layer; unknown names are "Default".
int IndexOf(std::string_view name);
} // namespace SortingLayers

class SpriteRenderer : public Component, public AnimatedProperty {
public:
    // Animation channels: the colour ("color.r" ... "alpha") and "sprite".
    bool SetAnimatedFloat(std::string_view property, float value) override { return SetColorChannel(color, property, value); }
    bool SetAnimatedSprite(std::string_view property, const std::string& path) override {
        if (property != "sprite") return false;
        SetSprite(path);
        return true;
    }
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> s);
    void SetSprite(std::string_view resourcePath);
    Color color = Color::White();
    bool flipX = false, flipY = false;

    const std::string& sortingLayerName() const { return sortingLayer_; }
    void SetSortingLayer(std::string name);
    int sortingLayer() const { return layerIndex_; }
    int sortingOrder = 0;

    // The material shared with others; assigning one shares it.
    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<Material> m) { material_ = m ? std::move(m) : Material::Default(); ownsCopy_ = false; }
    // This renderer's own material: a private copy of the shared one, made on first use.
    Material& material();

    // World-space rectangle covered by the sprite (y up).
    Rect Bounds() const;
    void Draw(Renderer& r, const Camera& cam);

    // Enabled renderers in painter's order (the world pass's view).
    static void SortedForDrawing(std::vector<SpriteRenderer*>& out);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

private:
    std::shared_ptr<Sprite> sprite_;
    std::string spritePath_;
    std::string sortingLayer_ = "Default";
    int layerIndex_ = SortingLayers::IndexOf("Default");
    std::string materialName_;
    std::shared_ptr<Material> material_ = Material::Default();
    bool ownsCopy_ = false;
    uint64_t sequence_ = 0;
};

} // namespace eng
