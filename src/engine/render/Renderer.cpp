/*
 * Remembers the last renderer constructed and counts constructions, so that screen size can be
 * asked for without holding one.
 */
#include "engine/render/Renderer.h"

namespace eng {

namespace {
Renderer* g_current = nullptr;
uint32_t g_generation = 0;
} // namespace

Renderer::Renderer() {
    g_current = this;
    ++g_generation;
}

Renderer::~Renderer() {
    // A newer renderer may already have taken over and must stay current.
    if (g_current == this) g_current = nullptr;
}

Renderer* Renderer::Current() { return g_current; }
uint32_t Renderer::Generation() { return g_generation; }

namespace Screen {
int Width() { return g_current ? g_current->Width() : 1920; }
int Height() { return g_current ? g_current->Height() : 1080; }
} // namespace Screen

} // namespace eng
