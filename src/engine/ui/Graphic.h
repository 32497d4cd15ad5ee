#pragma once
// Base of the drawn UI elements (images, labels): colour, material, and whether it catches the
// pointer. Needs a RectTransform on the same object for its rectangle.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/AnimatedProperty.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTypes.h"

namespace eng {

class Renderer;
class RectTransform;

class Graphic : public Component, public AnimatedProperty {
public:
    // Animation channels: the colour ("color.r" ... "alpha").
    bool SetAnimatedFloat(std::string_view property, float value) override { return SetColorChannel(color, property, value); }
    Color color = Color::White();
    bool raycastTarget = true;
    // Multiplied into the colour when drawn; buttons use it for their pressed and disabled looks.
    Color tint = Color::White();

    const std::shared_ptr<Material>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> m) { material_ = m ? std::move(m) : Material::Default(); }

    RectTransform* rectTransform() const;
    // Screen pixels from the bottom-left.
    Rect ScreenRect() const;
    // The colour drawn: own colour, tint, material, and the alpha of the canvas groups above.
    Color DrawColor() const {
        Color c = color * tint * material_->color;
        c.a *= groupAlpha_;
        return c;
    }

    // Set by the UI pass before drawing: the product of the canvas group alphas above, and whether
    // the canvas is mirrored (a world canvas under a negative x scale).
    void SetInheritedDraw(float groupAlpha, bool mirrored) {
        groupAlpha_ = groupAlpha;
        mirrored_ = mirrored;
    }
    float GroupAlpha() const { return groupAlpha_; }
    bool Mirrored() const { return mirrored_; }

    // Draws into `dst`, output pixels from the top-left; `scale` is screen pixels per canvas unit.
    virtual void Draw(Renderer& r, const Rect& dst, float scale) = 0;

    void Fields(FieldVisitor& v) override;

protected:
    // Reflects a rectangle drawn inside `box` when the canvas is mirrored (output pixels).
    Rect MirrorIn(const Rect& box, const Rect& r) const {
        if (!mirrored_) return r;
        return {box.x + box.xMax() - r.xMax(), r.y, r.w, r.h};
    }
    std::shared_ptr<Material> material_ = Material::Default();
    float groupAlpha_ = 1;
    bool mirrored_ = false;
    std::string materialName_;
};

// Serializes an enum as one of its names (the index in `names`); unknown names keep the value.
template <class E>
void EnumField(FieldVisitor& v, const char* field, E& value, std::initializer_list<const char*> names) {
    int index = static_cast<int>(value);
    std::string text = index >= 0 && index < int(names.size()) ? names.begin()[index] : "";
    v.Field(field, text);
    int i = 0;
    for (const char* n : names) {
        if (text == n) {
            value = static_cast<E>(i);
            return;
        }
        ++i;
    }
}

} // namespace eng
