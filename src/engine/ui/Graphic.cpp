/*
 * Gives drawn elements their screen rectangle and serializes their colour, pointer and material
 * settings.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Rect Graphic::ScreenRect() const {
    RectTransform* rt = rectTransform();
    return rt ? rt->ScreenRect() : Rect{};
}

void Graphic::Fields(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("raycastTarget", raycastTarget);
    std::string mat = materialName_;
    v.Field("material", mat);
    // Looked up only when the name changed, so visiting without a new name keeps a material given
    // through SetMaterial.
    if (mat != materialName_) {
        materialName_ = mat;
        SetMaterial(Material::FindNamed(mat));
    }
}

} // namespace eng
