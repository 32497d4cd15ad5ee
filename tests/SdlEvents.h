#pragma once
// SDL events pushed the way the platform reports them, for the tests that drive the real event
// path of the host.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Math.h"

namespace wgtest {

inline void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// A finger at screen point p (pixels from the bottom left of a w x h window), as SDL reports it:
// a fraction of the window from the top left.
inline void Finger(Uint32 type, SDL_FingerID id, eng::Vec2 p, int w, int h) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = p.x / static_cast<float>(w);
    e.tfinger.y = (static_cast<float>(h) - p.y) / static_cast<float>(h);
    e.tfinger.pressure = 1;
    Push(e);
}

} // namespace wgtest
