#pragma once
// The drawing backend as the engine sees it: textured quads, triangle lists, filled rectangles,
// text composition and read-back. Output coordinates are pixels of the logical screen from the
// top-left. One renderer is current at a time (the app host's); without one nothing is drawn and
// the screen reads as the reference size.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"

namespace eng {

// One piece of composed text: a run of glyphs in one font size and colour, or an inline image.
struct TextPiece {
    enum class Kind { Text, Image } kind = Kind::Text;
    std::string text;           // UTF-8, Kind::Text
    int pixelSize = 0;          // Kind::Text
    bool bold = false;
    Color color = Color::White();
    Vec2 position;              // top-left in the composed texture, pixels, y down
    Texture* image = nullptr;   // Kind::Image: the source texture ...
    Rect source;                // ... its source rectangle in raster pixels
    Vec2 size;                  // ... and the drawn size
};

// One piece of a sliced image composed whole: a source rectangle of the texture (raster pixels)
// and where it lands in the composition (whole pixels).
struct SlicePiece {
    Rect source;
    int x = 0, y = 0, w = 0, h = 0;
};

struct FontMetrics {
    int ascent = 0;
    int descent = 0;   // negative below the baseline
    int lineSkip = 0;
};

class Renderer {
public:
    virtual ~Renderer();
    static Renderer* Current();
    // Counts renderers made so far; cached textures remember it to notice a new backend.
    static uint32_t Generation();

    virtual int Width() const = 0;
    virtual int Height() const = 0;

    virtual void Clear(Color color) = 0;
    // Draws `src` (raster pixels of the texture) into `dst` (output pixels), rotated clockwise by
    // `angle` degrees about `center` (relative to dst's top-left), mirrored as asked.
    virtual void DrawTexture(Texture& texture, const Rect& src, const Rect& dst, Color color, BlendMode blend,
                             float angle = 0, Vec2 center = {}, bool flipX = false, bool flipY = false) = 0;
    // Triangles; texture may be null for vertex colours only.
    virtual void DrawGeometry(Texture* texture, const Vertex* vertices, int count, const int* indices,
                              int indexCount, BlendMode blend) = 0;
    virtual void FillRect(const Rect& dst, Color color) = 0;
    // Limits drawing to `clip` (output pixels from the top-left, rounded outwards to whole pixels);
    // nullptr draws everywhere again. Clear ignores it.
    virtual void SetClipRect(const Rect* clip) = 0;

    // The texture of an image file (PNG, or SVG rasterised at `scale` times its own size), cached by
    // file and scale; nullptr (and one logged line) when it cannot be read.
    virtual std::shared_ptr<Texture> LoadTexture(const std::string& file, float scale) = 0;
    // The same texture, for a raster that may be made off the frame: null while it is still being
    // made (the caller draws with another raster of the image meanwhile, and asks again on later
    // frames). A renderer that makes every raster at once answers as LoadTexture does.
    virtual std::shared_ptr<Texture> LoadTextureSoon(const std::string& file, float scale) { return LoadTexture(file, scale); }
    virtual void DropTextureCache() = 0;

    // Text in the default font (or its bold face); the font is found once, with a clear error when missing.
    virtual bool HasFont() const = 0;
    virtual FontMetrics Metrics(int pixelSize, bool bold) = 0;
    virtual int TextWidth(std::string_view utf8, int pixelSize, bool bold) = 0;
    // The characters of `utf8` (code points, each once, in order) the font has no glyph for;
    // controls and line breaks are not counted. Every character when there is no font.
    virtual std::vector<uint32_t> MissingGlyphs(std::string_view utf8, bool bold) = 0;
    // Composes pieces into one texture of w x h pixels (straight alpha).
    virtual std::shared_ptr<Texture> ComposeText(const std::vector<TextPiece>& pieces, int w, int h) = 0;

    // The pieces of a sliced image (which do not overlap) composed into one texture of w x h
    // pixels, each scaled as a draw of it would scale it, so that the composition drawn 1:1 with a
    // colour gives the pixels the pieces drawn one by one would. Null where drawing the pieces
    // costs no more than drawing one texture (a renderer that scales in hardware).
    virtual std::shared_ptr<Texture> ComposeSliced(Texture&, const std::vector<SlicePiece>&, int, int) { return nullptr; }

    // Hands whatever the backend still holds queued to the device (before presenting).
    virtual void Flush() {}
    // Starts drawing what the backend holds queued and returns at once, for a frame nobody reads
    // back (headless): whatever reads or draws the frame afterwards waits for it.
    virtual void Submit() { Flush(); }

    // The last drawn frame as RGBA bytes, row by row from the top.
    virtual std::vector<uint8_t> ReadPixels() = 0;
    virtual bool SavePng(const std::string& file) = 0;

protected:
    Renderer();
};

// Size of the logical screen in pixels (the reference 1920x1080 when nothing renders).
namespace Screen {
int Width();
int Height();
} // namespace Screen

} // namespace eng
