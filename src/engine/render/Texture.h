#pragma once
// A texture owned by the renderer's backend. Textures made from vector art are rasterised at a
// scale: Width() is raster pixels, SourceWidth() the art's own pixels (what sprite rectangles and
// pixels-per-unit are measured in).
#include <string>

#include "engine/render/RenderTypes.h"

namespace eng {

class Texture {
public:
    virtual ~Texture() = default;
    int Width() const { return width_; }
    int Height() const { return height_; }
    float Scale() const { return scale_; }  // raster pixels per source pixel
    float SourceWidth() const { return width_ / scale_; }
    float SourceHeight() const { return height_ / scale_; }
    const std::string& Path() const { return path_; }
    // The texture as drawn with a shader kind: grayscale and stone are computed once and cached;
    // default and additive are the texture itself.
    virtual Texture& Variant(ShaderKind kind) = 0;

protected:
    int width_ = 0, height_ = 0;
    float scale_ = 1;
    std::string path_;
};

} // namespace eng
