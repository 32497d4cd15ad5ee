#include "engine/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace eng {

namespace {
std::string& SheetFolder() {
    static std::string folder = "UI/Sprites";
    return folder;
}

struct Placed {
    TextPiece piece;
    int ascent = 0;      // above the baseline
    int baselineShift = 0;
};

struct Line {
    std::vector<Placed> items;
    float width = 0;
    int ascent = 0, descent = 0, skip = 0;
    TextAlign align = TextAlign::Default;
};

Rect Overlap(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// The size a resizing text is composed at: the next of the steps 2^(i/6) (about 12% apart) at or
// above `px`, so the texture is only ever drawn smaller; small sizes stay exact.
int SizeStep(int px) {
    if (px <= 12) return px;
    double i = std::ceil(std::log2(double(px)) * 6.0 - 1e-9);
    return std::max(px, static_cast<int>(std::lround(std::exp2(i / 6.0))));
}

size_t NextWordEnd(const std::string& s, size_t from) {
    size_t i = from;
    while (i < s.size() && s[i] == ' ') ++i;
    while (i < s.size() && s[i] != ' ') ++i;
    return i;
}
} // namespace

void Label::SetSpriteSheet(std::string folder) { SheetFolder() = std::move(folder); }
const std::string& Label::SpriteSheet() { return SheetFolder(); }

Label::Layout Label::LayOut(Renderer& r, int basePx, float scale, int width) const {
    std::vector<RichItem> items;
    if (richText) items = ParseRichText(text_);
    else items.push_back({RichItem::Kind::Text, text_, {}});

    FontMetrics baseM = r.Metrics(basePx, bold);
    std::vector<std::shared_ptr<Texture>> rasters;
    std::vector<Line> lines(1);
    auto newLine = [&] { lines.emplace_back(); };
    auto measureLine = [&](Line& l, int px, bool b) {
        FontMetrics m = r.Metrics(px, b);
        l.ascent = std::max(l.ascent, m.ascent);
        l.descent = std::min(l.descent, m.descent);
        l.skip = std::max(l.skip, m.lineSkip);
    };

    for (const RichItem& it : items) {
        Line* line = &lines.back();
        if (line->align == TextAlign::Default) line->align = it.style.align;
        if (it.kind == RichItem::Kind::LineBreak) {
            if (line->skip == 0) measureLine(*line, basePx, bold);
            newLine();
            continue;
        }
        float sizeUnits = it.style.sizeAbsolute > 0 ? it.style.sizeAbsolute : fontSize * it.style.sizeScale;
        int px = std::max(1, static_cast<int>(std::lround(sizeUnits * scale * (it.style.sub ? 0.7f : 1.f))));
        int shift = it.style.sub ? static_cast<int>(std::lround(basePx * 0.22f)) : 0;
        bool b = bold || it.style.bold;
        Color col = it.style.color ? *it.style.color : Color{color.r, color.g, color.b, 1};
        if (it.kind == RichItem::Kind::Sprite) {
            // An icon is as tall as the run's capitals and sits on its baseline; a missing one
            // (reported once by the sprite loader) leaves an empty square of that size.
            auto sprite = Sprite::Load(SheetFolder() + "/" + it.text);
            FontMetrics m = r.Metrics(px, b);
            Vec2 size = sprite ? sprite->Size() : Vec2{};
            float h = std::max(1.f, m.ascent * 1.1f);
            float w = size.x > 0 && size.y > 0 ? h * size.x / size.y : h;
            if (wrap && width > 0 && line->width > 0 && line->width + w > width) {
                newLine();
                line = &lines.back();
            }
            // The layout holds the raster it uses: the same icon at another size in this text
            // would otherwise replace the sprite's own, and the renderer frees unused rasters.
            std::shared_ptr<Texture> raster =
                sprite && size.y > 0 ? r.LoadTexture(sprite->File(), Sprite::RasterScaleFor(h / size.y)) : nullptr;
            Texture* t = raster.get();
            if (raster) rasters.push_back(std::move(raster));
            Placed p;
            p.piece.kind = TextPiece::Kind::Image;
            p.piece.image = t;
            if (t) p.piece.source = sprite->RasterRect(*t);
            p.piece.size = {w, h};
            p.piece.color = {1, 1, 1, col.a};
            p.piece.position.x = line->width;
            p.ascent = static_cast<int>(std::lround(h * 0.88f));
            p.baselineShift = shift;
            line->items.push_back(p);
            line->width += w;
            measureLine(*line, px, b);
            continue;
        }
        // Text: whole words go on the line while they fit; a word wider than the line stays whole.
        size_t pos = 0;
        while (pos < it.text.size()) {
            size_t end = pos;
            if (!wrap || width <= 0) {
                end = it.text.size();
            } else {
                while (end < it.text.size()) {
                    size_t next = NextWordEnd(it.text, end);
                    std::string_view candidate(it.text.data() + pos, next - pos);
                    if (r.TextWidth(candidate, px, b) + line->width > width && (end > pos || line->width > 0)) break;
                    end = next;
                }
            }
            if (end == pos) {  // nothing fits: continue on a new line without the leading spaces
                newLine();
                line = &lines.back();
                line->align = it.style.align;
                while (pos < it.text.size() && it.text[pos] == ' ') ++pos;
                continue;
            }
            Placed p;
            p.piece.text = it.text.substr(pos, end - pos);
            p.piece.pixelSize = px;
            p.piece.bold = b;
            p.piece.color = col;
            p.piece.position.x = line->width;
            p.ascent = r.Metrics(px, b).ascent;
            p.baselineShift = shift;
            line->width += r.TextWidth(p.piece.text, px, b);
            line->items.push_back(std::move(p));
            measureLine(*line, px, b);
            pos = end;
        }
    }

    float maxWidth = 0;
    float height = 0;
    for (Line& l : lines) {
        if (l.skip == 0) {
            l.ascent = baseM.ascent;
            l.descent = baseM.descent;
            l.skip = baseM.lineSkip;
        }
        maxWidth = std::max(maxWidth, l.width);
    }
    for (size_t i = 0; i < lines.size(); ++i)
        height += i + 1 < lines.size() ? lines[i].skip * lineSpacing : float(lines[i].ascent - lines[i].descent);

    Layout out;
    out.rasters = std::move(rasters);
    out.width = std::max(width, static_cast<int>(std::ceil(maxWidth)) + 1);
    out.height = std::max(1, static_cast<int>(std::ceil(height)) + 1);
    out.size = {maxWidth, height};
    int column = static_cast<int>(alignment) % 3;
    float top = 0;
    for (Line& l : lines) {
        TextAlign a = l.align;
        int col = a == TextAlign::Left ? 0 : a == TextAlign::Center ? 1 : a == TextAlign::Right ? 2 : column;
        float x0 = col == 0 ? 0 : col == 1 ? (out.width - l.width) * 0.5f : out.width - l.width;
        float baseline = top + l.ascent;
        for (Placed& p : l.items) {
            p.piece.position.x += x0;
            p.piece.position.y = baseline - p.ascent + p.baselineShift;
            if (p.piece.kind == TextPiece::Kind::Image && !p.piece.image) continue;  // the empty square
            out.pieces.push_back(std::move(p.piece));
        }
        top += l.skip * lineSpacing;
    }
    ++layouts_;
    return out;
}

void Label::Compose(Renderer& r, int px, float scale, const Rect& dst) {
    int width = wrap ? static_cast<int>(std::floor(dst.w)) : 0;
    Layout l = LayOut(r, px, scale, width);
    fittedPx_ = px;
    int minPx = std::max(1, static_cast<int>(std::lround(minFontSize * scale)));
    auto fits = [&](const Layout& x) { return x.size.x <= dst.w + 0.5f && x.size.y <= dst.h + 0.5f; };
    if (bestFit && !fits(l) && minPx < px) {
        // The largest size from the minimum up that fits; the minimum when none does (then clipped).
        int lo = minPx, hi = px - 1;
        Layout best = LayOut(r, lo, scale * float(lo) / float(px), width);
        int bestPx = lo;
        if (fits(best)) {
            while (lo < hi) {
                int mid = (lo + hi + 1) / 2;
                Layout m = LayOut(r, mid, scale * float(mid) / float(px), width);
                if (fits(m)) {
                    lo = mid;
                    best = std::move(m);
                    bestPx = mid;
                } else {
                    hi = mid - 1;
                }
            }
        }
        l = std::move(best);
        fittedPx_ = bestPx;
    }
    texture_ = r.ComposeText(l.pieces, l.width, l.height);
    renderedSize_ = l.size;
    ++renders_;
}

void Label::Draw(Renderer& r, const Rect& dst, float scale) {
    if (text_.empty()) return;
    Color c = DrawColor();
    if (c.a <= 0) return;
    int px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    // A text whose size alone keeps changing (a popup growing or shrinking) is composed at a few
    // sizes and drawn scaled, rather than laid out again at every frame; once its size has
    // stayed put for a while it is composed sharp at its own size again.
    if (texture_ && px != lastPx_ && text_ == key_.text) {
        resizing_ = true;
        steadyDraws_ = 0;
    } else if (resizing_ && px == lastPx_ && ++steadyDraws_ > kSteadyDraws) {
        resizing_ = false;
    }
    lastPx_ = px;
    int composePx = px;
    if (resizing_) {
        // Growing takes the next step up; shrinking keeps the texture until it is drawn at less
        // than half its size (tiny sizes of a vanishing popup keep it).
        int last = key_.pixelSize;
        bool keep = last >= px && (px * 2 >= last || px < 8);
        composePx = keep ? last : SizeStep(px);
    }
    float k = float(composePx) / float(px);  // composed pixels per drawn pixel
    Rect area{dst.x, dst.y, dst.w * k, dst.h * k};
    int width = wrap ? static_cast<int>(std::floor(area.w)) : 0;
    // Best fit depends on the whole rectangle; otherwise only a wrapping width matters.
    int fitW = bestFit ? static_cast<int>(std::floor(area.w)) : 0, fitH = bestFit ? static_cast<int>(std::floor(area.h)) : 0;
    Key key{text_, composePx, {ColorByte(color.r), ColorByte(color.g), ColorByte(color.b)}, width, fitW, fitH,
            bestFit ? minFontSize : 0, static_cast<int>(alignment), bold, richText, wrap, lineSpacing,
            Renderer::Generation()};
    if (!texture_ || !(key == key_)) {
        key_ = std::move(key);
        Compose(r, composePx, scale * k, area);
    }
    if (!texture_) return;
    float tw = float(texture_->Width()), th = float(texture_->Height());
    float w = tw / k, h = th / k;
    int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    float x = column == 0 ? dst.x : column == 1 ? dst.x + (dst.w - w) * 0.5f : dst.xMax() - w;
    float y = row == 0 ? dst.y : row == 1 ? dst.y + (dst.h - h) * 0.5f : dst.yMax() - h;
    // Whole pixels keep glyphs sharp.
    Rect out{std::round(x), std::round(y), w, h};
    Rect src{0, 0, tw, th};
    if (clip) {
        // Text larger than the rectangle is cut at its edges (with a pixel's slack for rounding)
        // instead of spilling over its neighbours.
        Rect box{std::floor(dst.x) - 1, std::floor(dst.y) - 1, std::ceil(dst.w) + 2, std::ceil(dst.h) + 2};
        Rect visible = Overlap(out, box);
        if (visible.w <= 0 || visible.h <= 0) return;
        src = {(visible.x - out.x) * k, (visible.y - out.y) * k, visible.w * k, visible.h * k};
        out = visible;
    }
    Color mod{tint.r * material_->color.r, tint.g * material_->color.g, tint.b * material_->color.b, c.a};
    Texture& t = texture_->Variant(material_->shader);
    r.DrawTexture(t, src, MirrorIn(dst, out), mod,
                  material_->shader == ShaderKind::Additive ? BlendMode::Additive : BlendMode::Alpha, 0, {}, mirrored_);
}

void Label::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v.Field("text", text_);
    v.Field("fontSize", fontSize);
    v.Field("bold", bold);
    v.Field("richText", richText);
    v.Field("wrap", wrap);
    v.Field("lineSpacing", lineSpacing);
    v.Field("bestFit", bestFit);
    v.Field("minFontSize", minFontSize);
    v.Field("clip", clip);
    EnumField(v, "alignment", alignment,
              {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft",
               "LowerCenter", "LowerRight"});
}

} // namespace eng
