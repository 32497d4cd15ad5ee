/*
 * Draws a sprite or a plain coloured rectangle whole, as a nine-piece frame, or partly filled.
 * Draw does the shared work first: it drops invisible cases, fits the aspect, picks a texture for
 * the needed density and finds the source rectangle, then draws directly or hands over to
 * DrawSliced or DrawFilled. DrawSliced keeps a composed texture once the layout has held still for
 * enough draws, and slicedKey_ tells whether it still fits. Destination rectangles have y growing
 * downwards, while the angles of radial fills count with y up.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"

namespace eng {

void Image::SetSprite(std::shared_ptr<Sprite> s) {
    sprite_ = std::move(s);
    // Clearing the path along with a null sprite matters: Draw takes an empty path as a plain
    // rectangle, but a path without a sprite as nothing to draw.
    spritePath_ = sprite_ ? sprite_->Name() : std::string();
}

void Image::SetSprite(std::string_view path) {
    spritePath_ = std::string(path);
    sprite_ = path.empty() ? nullptr : Sprite::Load(path);
}

// Writes the centre, then border points in sweep order with a point at each corner passed, so that
// a triangle fan follows the rectangle's edges instead of cutting its corners. An amount of 0
// leaves the list empty.
void Image::RadialOutline(const Rect& dst, float amount, int origin, bool clockwise, std::vector<Vec2>& out) {
    out.clear();
    float sweep = Mathf::Clamp01(amount) * 360.f;
    if (sweep <= 0) return;
    static constexpr float starts[4] = {270, 0, 90, 180};  // bottom, right, top, left (y up)
    float start = starts[std::clamp(origin, 0, 3)];
    float dir = clockwise ? -1.f : 1.f;
    float hw = dst.w * 0.5f, hh = dst.h * 0.5f;
    Vec2 c = dst.Center();
    // Corner angles depend on the shape: a 200 by 100 rectangle has them at about 26.6, 153.4,
    // 206.6 and 333.4 degrees.
    float corner = std::atan2(hh, hw) * Mathf::Rad2Deg;
    float corners[4] = {corner, 180 - corner, 180 + corner, 360 - corner};
    // Room for the start, at most four corners and the end.
    float steps[6];
    int n = 0;
    steps[n++] = 0;
    float inner[4];
    int m = 0;
    for (float a : corners) {
        // Degrees travelled from the start to this corner; adding 720 keeps fmod's input positive.
        // Clockwise from the top (90), the corner at 26.6 is 63.4 away, so a quarter fill passes
        // it and the one at 153.4, 296.6 away, is left out.
        float d = std::fmod((dir > 0 ? a - start : start - a) + 720.f, 360.f);
        if (d > 0 && d < sweep) inner[m++] = d;
    }
    std::sort(inner, inner + m);
    for (int i = 0; i < m; ++i) steps[n++] = inner[i];
    steps[n++] = sweep;
    out.push_back(c);
    for (int i = 0; i < n; ++i) {
        float a = (start + dir * steps[i]) * Mathf::Deg2Rad;
        float cx = std::cos(a), sy = std::sin(a);
        // Distance along the ray to the nearer side. A ray almost parallel to a side counts as
        // never reaching it, which avoids dividing by nearly zero.
        float t = std::min(std::fabs(cx) > 1e-6f ? hw / std::fabs(cx) : INFINITY,
                           std::fabs(sy) > 1e-6f ? hh / std::fabs(sy) : INFINITY);
        out.push_back({c.x + cx * t, c.y - sy * t});
    }
}

void Image::Draw(Renderer& r, const Rect& dstIn, float scale) {
    Color c = DrawColor();
    if (c.a <= 0 || dstIn.w <= 0 || dstIn.h <= 0) return;
    // A sprite that was asked for and not found (reported once by the loader) leaves the image
    // empty; only an image without any sprite is a plain coloured rectangle.
    if (!sprite_ && !spritePath_.empty()) return;
    BlendMode blend = material_->shader == ShaderKind::Additive ? BlendMode::Additive : BlendMode::Alpha;
    Rect dst = dstIn;
    Texture* tex = nullptr;
    Rect src{};
    if (sprite_) {
        Vec2 size = sprite_->Size();
        if (size.x <= 0 || size.y <= 0) return;
        if (preserveAspect && type != ImageType::Sliced) {
            // The smaller ratio fits the whole sprite, centred: 100 by 50 in a 200 by 200 box
            // gives k = 2, so 200 by 100 placed 50 pixels down.
            float k = std::min(dst.w / size.x, dst.h / size.y);
            float w = size.x * k, h = size.y * k;
            dst = {dst.x + (dst.w - w) * 0.5f, dst.y + (dst.h - h) * 0.5f, w, h};
        }
        // Sliced borders follow the canvas scale whatever the panel's size, so their density does
        // too; other types follow how far the sprite is stretched.
        float density = type == ImageType::Sliced ? scale * 100.f / sprite_->pixelsPerUnit
                                                  : std::max(dst.w / size.x, dst.h / size.y);
        tex = sprite_->TextureFor(density);
        if (!tex) return;
        tex = &tex->Variant(material_->shader);
        src = sprite_->RasterRect(*tex);
    }
    // Filled comes first because DrawFilled also handles an image without a texture.
    if (type == ImageType::Filled) {
        DrawFilled(r, tex, src, dst, c, blend);
    } else if (!tex) {
        r.FillRect(dst, c);
    } else if (type == ImageType::Sliced && sprite_->border.Any()) {
        DrawSliced(r, *tex, src, dst, scale, c, blend);
    } else {
        r.DrawTexture(*tex, src, dst, c, blend, 0, {}, mirrored_);
    }
}

void Image::DrawSliced(Renderer& r, Texture& t, const Rect& src, const Rect& dst, float scale, Color c, BlendMode b) {
    const SpriteBorder& bd = sprite_->border;
    float rs = t.Scale();
    float ds = scale * 100.f / sprite_->pixelsPerUnit;
    float l = bd.left * ds, rt = bd.right * ds, top = bd.top * ds, bot = bd.bottom * ds;
    // Borders wider than the rectangle shrink together.
    if (l + rt > dst.w && l + rt > 0) { float k = dst.w / (l + rt); l *= k; rt *= k; }
    // With top and bottom of 30 in a height of 40, k is 2/3 and each becomes 20.
    if (top + bot > dst.h && top + bot > 0) { float k = dst.h / (top + bot); top *= k; bot *= k; }
    float sx[4] = {src.x, src.x + bd.left * rs, src.xMax() - bd.right * rs, src.xMax()};
    float sy[4] = {src.y, src.y + bd.top * rs, src.yMax() - bd.bottom * rs, src.yMax()};
    // The pieces meet on whole pixels: at a fractional screen scale, pieces that overlap or
    // leave a gap by part of a pixel draw a visible seam through a translucent panel.
    float dx[4] = {std::round(dst.x), std::round(dst.x + l), std::round(dst.xMax() - rt), std::round(dst.xMax())};
    float dy[4] = {std::round(dst.y), std::round(dst.y + top), std::round(dst.yMax() - bot), std::round(dst.yMax())};
    if (!mirrored_) {
        // Pieces are stored relative to the left top corner, so moving the panel by whole pixels
        // keeps the composed texture. The renderer's generation is part of the key, so a change of
        // it discards the texture.
        SlicedKey key{&t, Renderer::Generation(), {}, static_cast<int>(dx[3] - dx[0]), static_cast<int>(dy[3] - dy[0])};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                Rect s{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
                const int x = static_cast<int>(dx[i] - dx[0]), y = static_cast<int>(dy[j] - dy[0]);
                const int w = static_cast<int>(dx[i + 1] - dx[i]), h = static_cast<int>(dy[j + 1] - dy[j]);
                if (s.w > 0 && s.h > 0 && w > 0 && h > 0) key.pieces.push_back({s, x, y, w, h});
            }
        // A new layout restarts the count, so a panel that is being resized is drawn in pieces and
        // not composed for each size.
        if (!(key == slicedKey_)) {
            slicedKey_ = std::move(key);
            sliced_.reset();
            slicedDraws_ = 0;
        }
        if (!sliced_ && ++slicedDraws_ >= kSlicedStableDraws && slicedKey_.w > 0 && slicedKey_.h > 0) {
            sliced_ = r.ComposeSliced(t, slicedKey_.pieces, slicedKey_.w, slicedKey_.h);
            // Where composing gains nothing, it is not asked for again until the image changes.
            if (!sliced_) slicedDraws_ = -1000000;
        }
        if (sliced_) {
            const float w = float(slicedKey_.w), h = float(slicedKey_.h);
            r.DrawTexture(*sliced_, {0, 0, w, h}, {dx[0], dy[0], w, h}, c, b);
            return;
        }
    }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            Rect s{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
            Rect d{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
            // MirrorIn moves the piece to the other side and the mirrored_ argument flips its
            // picture; both are needed for a true reflection.
            if (s.w > 0 && s.h > 0 && d.w > 0 && d.h > 0) r.DrawTexture(t, s, MirrorIn(dst, d), c, b, 0, {}, mirrored_);
        }
}

bool Image::SlicedKey::operator==(const SlicedKey& o) const {
    if (texture != o.texture || generation != o.generation || w != o.w || h != o.h || pieces.size() != o.pieces.size())
        return false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const SlicePiece &a = pieces[i], &b = o.pieces[i];
        if (a.x != b.x || a.y != b.y || a.w != b.w || a.h != b.h || a.source.x != b.source.x || a.source.y != b.source.y ||
            a.source.w != b.source.w || a.source.h != b.source.h)
            return false;
    }
    return true;
}

void Image::DrawFilled(Renderer& r, Texture* t, const Rect& src, const Rect& dst, Color c, BlendMode b) {
    float f = Mathf::Clamp01(fillAmount);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Radial360) {
        // Static buffers keep their storage between draws and are refilled for each radial image.
        static std::vector<Vec2> outline;
        static std::vector<Vertex> verts;
        static std::vector<int> indices;
        RadialOutline(dst, f, fillOrigin, fillClockwise, outline);
        verts.clear();
        indices.clear();
        for (Vec2 p : outline) {
            Vec2 uv{};
            if (t) {
                uv = {(src.x + (p.x - dst.x) / dst.w * src.w) / t->Width(),
                      (src.y + (p.y - dst.y) / dst.h * src.h) / t->Height()};
            }
            // Reflected only after uv is taken from the unmirrored position, so the picture turns
            // over together with the shape.
            if (mirrored_) p.x = dst.x + dst.xMax() - p.x;
            verts.push_back({p, c, uv});
        }
        // A fan around the centre, vertex 0: four points give triangles 0-1-2 and 0-2-3.
        for (int i = 1; i + 1 < int(verts.size()); ++i) {
            indices.push_back(0);
            indices.push_back(i);
            indices.push_back(i + 1);
        }
        r.DrawGeometry(t, verts.data(), int(verts.size()), indices.data(), int(indices.size()), b);
        return;
    }
    Rect d = dst, s = src;
    if (fillMethod == FillMethod::Horizontal) {
        // Origin 1 keeps the right part. Cropping source and destination by the same share reveals
        // the picture without squeezing it: at f = 0.25, a width of 200 starts 150 further right
        // and is 50 wide.
        if (fillOrigin == 1) {
            d.x += d.w * (1 - f);
            s.x += s.w * (1 - f);
        }
        d.w *= f;
        s.w *= f;
    } else {
        if (fillOrigin == 0) {  // from the bottom: keep the lower part (output y grows downwards)
            d.y += d.h * (1 - f);
            s.y += s.h * (1 - f);
        }
        d.h *= f;
        s.h *= f;
    }
    d = MirrorIn(dst, d);
    if (t) r.DrawTexture(*t, s, d, c, b, 0, {}, mirrored_);
    else r.FillRect(d, c);
}

void Image::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    std::string path = spritePath_;
    v.Field("sprite", path);
    // Reloads only for a different path, so a sprite set directly survives a visit that leaves its
    // name unchanged.
    if (path != spritePath_) SetSprite(path);
    EnumField(v, "imageType", type, {"Simple", "Sliced", "Filled"});
    EnumField(v, "fillMethod", fillMethod, {"Horizontal", "Vertical", "Radial360"});
    v.Field("fillOrigin", fillOrigin);
    v.Field("fillAmount", fillAmount);
    v.Field("fillClockwise", fillClockwise);
    v.Field("preserveAspect", preserveAspect);
}

} // namespace eng
