#pragma once
// The SDL2 renderer backend. The app host makes one over its SDL_Renderer (a window's, or a
// software renderer over a surface when headless).
#include <memory>

#include "engine/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace eng {

// `target` is the texture drawing goes to in windowed mode (the logical screen, letterboxed into
// the window at present time), or null when drawing straight to the renderer's output (headless).
// `surface` is the software renderer's surface, read back directly when given.
std::unique_ptr<Renderer> CreateSdlRenderer(SDL_Renderer* renderer, int width, int height, SDL_Texture* target,
                                            SDL_Surface* surface);

} // namespace eng
