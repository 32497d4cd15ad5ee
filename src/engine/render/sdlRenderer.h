#pragma once
// The SDL2 renderer backend. The app host makes one over its SDL_Renderer (a window's, or a
// software renderer over a surface when headless).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace eng {

// `target` is the texture drawing goes to in windowed mode (the logical screen, letterboxed into
// the window at present time), or null when drawing straight to the renderer's output (headless).
// `surface` is the software renderer's surface, read back directly when given.
// What the backend has made since the program started: SDL textures created (rasters, mirrored and
// resampled copies, composed text) and images decoded or rasterized from their files. A steady
// frame makes none of either.
struct RenderCounts {
    uint64_t textures = 0;
    uint64_t rasters = 0;
    // On an accelerated renderer: textured quads queued in batches, and the SDL_RenderGeometry
    // calls that drew them (of the backend now live).
    uint64_t batchedQuads = 0;
    uint64_t batchCalls = 0;
};
RenderCounts SdlRenderCounts();

// On the software renderer with a surface of its own (headless), rotated copies are drawn by the
// engine's quad rasterizer (SoftQuad.h) and large translucent fills through tables of SDL's own
// blend; off, SDL draws both. For comparing the two.
void SdlSetOwnQuads(bool on);

// Composed texts are written into shared pages (TextAtlas.h); off, each gets a texture of its own,
// as before the pages. For comparing the two.
void SdlSetTextPages(bool on);

// On an accelerated renderer, textured quads are gathered into one SDL_RenderGeometry call per run
// of one texture and blend mode, each cut to its texture's alpha (GeometryBatch.h), and small
// rasters are drawn from their copies in an atlas (SpriteAtlas.h), so a unit's parts make one run;
// off, each quad is an SDL copy of its own texture. For comparing the two.
void SdlSetBatching(bool on);

// On the software renderer with a surface of its own, the engine's rasterizers queue their draws
// and draw them in bands of rows on this many threads at once (the same pixels as one thread);
// 0, the default, takes as many as the processor has, up to 8. Applies to backends made afterwards.
void SdlSetDrawThreads(int threads);
// The number of threads a backend made now draws with.
int SdlDrawThreads();

// The name SDL gives a renderer ("software", "opengl", ...); empty for null.
std::string SdlRendererName(SDL_Renderer* renderer);

std::unique_ptr<Renderer> CreateSdlRenderer(SDL_Renderer* renderer, int width, int height, SDL_Texture* target,
                                            SDL_Surface* surface);

} // namespace eng
