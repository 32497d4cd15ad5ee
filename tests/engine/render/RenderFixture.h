#pragma once
// A headless engine and app host on a small logical screen, with helpers to make solid-colour
// vector sprites and to read pixels back from the last drawn frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/app/AppHost.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace wgtest {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

class RenderFixture : public ::testing::Test {
protected:
    explicit RenderFixture(int w = 100, int h = 100) : host({.headless = true, .width = w, .height = h}) {}

    void SetUp() override { ASSERT_TRUE(host.Ok()) << host.Error(); }

    // Runs one frame and keeps its pixels.
    void Draw() {
        host.Frame();
        pixels = host.renderer()->ReadPixels();
        ASSERT_FALSE(pixels.empty());
    }

    // Pixel at (x, y) from the top-left of the screen.
    Rgb At(int x, int y) const {
        int w = host.renderer()->Width();
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2]};
    }

    // A sprite of w x h source pixels: one colour, or left half `fill` and right half `right`.
    std::shared_ptr<eng::Sprite> SolidSprite(const std::string& name, int w, int h, const std::string& fill,
                                             const std::string& right = "") {
        std::string file = TempDir("sprites-" + name) + "/" + name + ".svg";
        std::ofstream out(file);
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\">"
            << "<rect x=\"0\" y=\"0\" width=\"" << w << "\" height=\"" << h << "\" fill=\"" << fill << "\"/>";
        if (!right.empty())
            out << "<rect x=\"" << w / 2 << "\" y=\"0\" width=\"" << w - w / 2 << "\" height=\"" << h << "\" fill=\""
                << right << "\"/>";
        out << "</svg>";
        out.close();
        return eng::Sprite::FromFile(file, name);
    }

    eng::Engine engine;
    eng::AppHost host;
    std::vector<uint8_t> pixels;
};

} // namespace wgtest
