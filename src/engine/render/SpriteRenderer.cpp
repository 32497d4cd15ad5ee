/*
 * Keeps a process-wide list of enabled renderers, sorts a copy of it for the painter's pass, and
 * turns a sprite, transform and material into at most one textured quad per draw. OnEnable and
 * OnDisable maintain the list that SortedForDrawing reads. Layer names are resolved to indices
 * when they are set, so sorting compares integers. The setters keep a path with its sprite and a
 * layer name with its index, and Fields goes through them for that reason.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Console.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
std::vector<std::string>& LayerNames() {
    static std::vector<std::string> names{"Background", "Default", "Foreground"};
    return names;
}
std::vector<SpriteRenderer*>& Enabled() {
    static std::vector<SpriteRenderer*> list;
    return list;
}
uint64_t g_sequence = 0;
} // namespace

// Renderers cache their layer's index, and replacing the names does not refresh it, so define the
// layers before renderers are created or given a layer.
void SortingLayers::Define(std::vector<std::string> names) { LayerNames() = std::move(names); }

int SortingLayers::IndexOf(std::string_view name) {
    auto& names = LayerNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    // An unknown name takes a second pass for "Default", whose index depends on the defined order;
    // without such a layer the result is 0.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == "Default") return static_cast<int>(i);
    return 0;
}

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> s) {
    sprite_ = std::move(s);
    spritePath_ = sprite_ ? sprite_->Name() : std::string();
}

void SpriteRenderer::SetSprite(std::string_view path) {
    spritePath_ = std::string(path);
    sprite_ = path.empty() ? nullptr : Sprite::Load(path);
}

void SpriteRenderer::SetSortingLayer(std::string name) {
    sortingLayer_ = std::move(name);
    layerIndex_ = SortingLayers::IndexOf(sortingLayer_);
}

// The clone happens once, after which edits to the shared material no longer reach this renderer.
// SetSharedMaterial clears ownsCopy_, so the next call clones again.
Material& SpriteRenderer::material() {
    if (!ownsCopy_) {
        material_ = material_->Clone();
        ownsCopy_ = true;
    }
    return *material_;
}

Rect SpriteRenderer::Bounds() const {
    if (!sprite_) return {};
    Vec3 p = transform().Position();
    Vec3 s = transform().LossyScale();
    Vec2 size = sprite_->Size();
    float w = size.x / sprite_->pixelsPerUnit * std::fabs(s.x), h = size.y / sprite_->pixelsPerUnit * std::fabs(s.y);
    float px = sprite_->pivot.x, py = sprite_->pivot.y;
    // A negative scale and a flip cancel out; just one of them mirrors the pivot. With width 4 and
    // pivot 0.25, a mirrored sprite starts 3 units left of its position instead of 1.
    if ((s.x < 0) != flipX) px = 1 - px;
    if ((s.y < 0) != flipY) py = 1 - py;
    return {p.x - px * w, p.y - py * h, w, h};
}

void SpriteRenderer::Draw(Renderer& r, const Camera& cam) {
    if (!sprite_) return;
    Vec3 pos = transform().Position();
    Vec3 sc = transform().LossyScale();
    Rect src = sprite_->SourceRect();
    if (src.w <= 0 || src.h <= 0) return;
    float k = cam.PixelsPerUnit();
    float w = src.w / sprite_->pixelsPerUnit * std::fabs(sc.x) * k;
    float h = src.h / sprite_->pixelsPerUnit * std::fabs(sc.y) * k;
    if (w < 0.01f || h < 0.01f) return;
    // The ratio is screen pixels per source pixel: a 64-pixel source drawn 128 wide asks for a
    // raster at scale 2. The earlier check on src.w keeps this from dividing by zero.
    Texture* tex = sprite_->TextureFor(w / src.w);
    if (!tex) return;
    Texture& drawn = tex->Variant(material_->shader);
    bool fx = (sc.x < 0) != flipX, fy = (sc.y < 0) != flipY;
    Vec3 screen = cam.WorldToScreenPoint(pos);
    float yDown = static_cast<float>(r.Height()) - screen.y;
    // The pivot is measured from the bottom while the screen runs downwards: pivot.y 0.25 at
    // height 80 lies 60 pixels below the top, or 20 when flipped.
    float px = sprite_->pivot.x * w, py = (1 - sprite_->pivot.y) * h;
    if (fx) px = w - px;
    if (fy) py = h - py;
    Rect dst{screen.x - px, yDown - py, w, h};
    Color c = color * material_->color;
    BlendMode blend = material_->shader == ShaderKind::Additive ? BlendMode::Additive : BlendMode::Alpha;
    // The angle changes sign because the y axis was turned over, and the pivot is passed relative
    // to the top-left of dst.
    r.DrawTexture(drawn, sprite_->RasterRect(drawn), dst, c, blend, -transform().Rotation(), {px, py}, fx, fy);
}

void SpriteRenderer::SortedForDrawing(std::vector<SpriteRenderer*>& out) {
    out.assign(Enabled().begin(), Enabled().end());
    // Depth is read once per renderer per frame.
    std::sort(out.begin(), out.end(), [](SpriteRenderer* a, SpriteRenderer* b) {
        if (a->layerIndex_ != b->layerIndex_) return a->layerIndex_ < b->layerIndex_;
        float za = a->transform().Position().z, zb = b->transform().Position().z;
        if (za != zb) return za > zb;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // Sequence numbers are unique among enabled renderers, so ties have a fixed order even
        // though std::sort is not stable.
        return a->sequence_ < b->sequence_;
    });
}

void SpriteRenderer::Awake() {
    if (!spritePath_.empty() && !sprite_) sprite_ = Sprite::Load(spritePath_);
}

void SpriteRenderer::OnEnable() {
    // A fresh number on every enable puts a renderer that was switched off and on again above its
    // equals.
    sequence_ = ++g_sequence;
    Enabled().push_back(this);
}

void SpriteRenderer::OnDisable() { std::erase(Enabled(), this); }

void SpriteRenderer::Fields(FieldVisitor& v) {
    std::string path = spritePath_;
    v.Field("sprite", path);
    // Setters run only when the visitor changed the value; otherwise a visit that merely reads
    // would reload the sprite or, below, discard a private material copy.
    if (path != spritePath_) SetSprite(path);
    v.Field("color", color);
    v.Field("flipX", flipX);
    v.Field("flipY", flipY);
    std::string layer = sortingLayer_;
    v.Field("sortingLayer", layer);
    if (layer != sortingLayer_) SetSortingLayer(layer);
    v.Field("sortingOrder", sortingOrder);
    std::string mat = materialName_;
    v.Field("material", mat);
    if (mat != materialName_) {
        materialName_ = mat;
        SetSharedMaterial(Material::FindNamed(mat));
    }
}

} // namespace eng
