// The software renderer draws mirrored copies and large resampled copies from cached textures;
// these must land on the same pixels as the renderer's own scaled and mirrored copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "TestSupport.h"
#include "engine/app/AppHost.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

namespace {

using namespace eng;

constexpr int kW = 900, kH = 700;

// Four quadrants of different colours, so any mirroring shows.
std::shared_ptr<Texture> Quadrants(Renderer& r, int w, int h) {
    std::string file = wgtest::TempDir("software-copy") + "/quad" + std::to_string(w) + ".svg";
    std::ofstream out(file);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\">";
    const char* fills[4] = {"#ff0000", "#00ff00", "#0000ff", "#ffff00"};
    for (int q = 0; q < 4; ++q)
        out << "<rect x=\"" << (q % 2) * w / 2 << "\" y=\"" << (q / 2) * h / 2 << "\" width=\"" << w / 2
            << "\" height=\"" << h / 2 << "\" fill=\"" << fills[q] << "\"/>";
    out << "</svg>";
    out.close();
    return r.LoadTexture(file, 1);
}

struct Frame {
    std::vector<uint8_t> px;
    int At(int x, int y, int c) const { return px[(static_cast<size_t>(y) * kW + x) * 4 + c]; }
};

Frame DrawOnce(Renderer& r, Texture& t, Rect dst, bool flipX, bool flipY) {
    r.Clear({0, 0, 0, 1});
    r.DrawTexture(t, {0, 0, float(t.Width()), float(t.Height())}, dst, {1, 1, 1, 1}, BlendMode::Alpha, 0, {0, 0},
                  flipX, flipY);
    return {r.ReadPixels()};
}

int MaxDifference(const Frame& a, const Frame& b) {
    int worst = 0;
    for (size_t i = 0; i < a.px.size(); ++i) worst = std::max(worst, std::abs(int(a.px[i]) - int(b.px[i])));
    return worst;
}

class SoftwareCopy : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.Ok()) << host.Error(); }
    Engine engine;
    AppHost host{{.headless = true, .width = kW, .height = kH}};
};

} // namespace

TEST_F(SoftwareCopy, LargeScaledDrawsMatchOnceTheResampledCopyIsUsed) {
    Renderer& r = *host.renderer();
    auto tex = Quadrants(r, 800, 600);
    ASSERT_TRUE(tex);
    const Rect dst{20.4f, 10.6f, 760.f, 570.f};  // drawn smaller, as under a zoomed-out camera
    for (bool flipX : {false, true})
        for (bool flipY : {false, true}) {
            SCOPED_TRACE(std::string(flipX ? "x" : "-") + (flipY ? "y" : "-"));
            Frame first = DrawOnce(r, *tex, dst, flipX, flipY);  // resampled by the renderer
            DrawOnce(r, *tex, dst, flipX, flipY);                  // the same size twice: the copy is made
            Frame cached = DrawOnce(r, *tex, dst, flipX, flipY);   // drawn from the copy
            EXPECT_LE(MaxDifference(first, cached), 255 / 4) << "same picture";
            // Away from the quadrant borders the colours are exact: red sits top left unless mirrored.
            const int left = 120, top = 120, right = 650, bottom = 480;
            const int redX = flipX ? right : left, redY = flipY ? bottom : top;
            EXPECT_EQ(cached.At(redX, redY, 0), 255);
            EXPECT_EQ(cached.At(redX, redY, 1), 0);
            const int yellowX = flipX ? left : right, yellowY = flipY ? top : bottom;
            EXPECT_EQ(cached.At(yellowX, yellowY, 0), 255);
            EXPECT_EQ(cached.At(yellowX, yellowY, 1), 255);
            EXPECT_EQ(cached.At(5, 5, 0), 0) << "nothing outside the target rectangle";
        }
}

TEST_F(SoftwareCopy, MirroredSmallDrawsReadTheSameSourceRectangle) {
    Renderer& r = *host.renderer();
    auto tex = Quadrants(r, 200, 100);
    ASSERT_TRUE(tex);
    // The right half of the texture (green over yellow), mirrored left to right: still green over
    // yellow, since a half of one colour per row mirrors onto itself.
    r.Clear({0, 0, 0, 1});
    r.DrawTexture(*tex, {100, 0, 100, 100}, {0, 0, 100, 100}, {1, 1, 1, 1}, BlendMode::Alpha, 0, {0, 0}, true, false);
    Frame f{r.ReadPixels()};
    EXPECT_EQ(f.At(50, 25, 1), 255);
    EXPECT_EQ(f.At(50, 25, 0), 0) << "green, not the red of the left half";
    EXPECT_EQ(f.At(50, 75, 0), 255);
    // Upside down, yellow comes on top.
    r.Clear({0, 0, 0, 1});
    r.DrawTexture(*tex, {100, 0, 100, 100}, {0, 0, 100, 100}, {1, 1, 1, 1}, BlendMode::Alpha, 0, {0, 0}, false, true);
    Frame g{r.ReadPixels()};
    EXPECT_EQ(g.At(50, 25, 0), 255);
    EXPECT_EQ(g.At(50, 25, 1), 255);
    EXPECT_EQ(g.At(50, 75, 0), 0);
}

TEST_F(SoftwareCopy, ScaledDrawHangingOffTheScreenKeepsItsPixelsInPlace) {
    Renderer& r = *host.renderer();
    auto tex = Quadrants(r, 800, 600);
    ASSERT_TRUE(tex);
    // 1.75 times larger, hanging off the top left: the quadrant borders (source x 400, y 300) land
    // at 199.7 and 324.3 on the screen, however much of the picture the renderer leaves out.
    r.Clear({0, 0, 0, 1});
    r.DrawTexture(*tex, {0, 0, 800, 600}, {-500.3f, -200.7f, 1400, 1050}, {1, 1, 1, 1}, BlendMode::Alpha, 0, {0, 0},
                  false, false);
    Frame f{r.ReadPixels()};
    EXPECT_EQ(f.At(197, 100, 0), 255) << "red left of the border";
    EXPECT_EQ(f.At(197, 100, 1), 0);
    EXPECT_EQ(f.At(202, 100, 1), 255) << "green right of it";
    EXPECT_EQ(f.At(202, 100, 0), 0);
    EXPECT_EQ(f.At(100, 322, 2), 0) << "red above the lower border";
    EXPECT_EQ(f.At(100, 327, 2), 255) << "blue below it";
    EXPECT_EQ(f.At(kW - 1, kH - 1, 0), 255) << "yellow reaches the far corner";
    // Entirely off the screen: nothing drawn.
    r.Clear({0, 0, 0, 1});
    r.DrawTexture(*tex, {0, 0, 800, 600}, {-2000, 0, 1400, 1050}, {1, 1, 1, 1}, BlendMode::Alpha, 0, {0, 0}, false,
                  false);
    Frame g{r.ReadPixels()};
    EXPECT_EQ(MaxDifference(g, DrawOnce(r, *tex, {0, 0, 0, 0}, false, false)), 0);
}

// Vector art rasterized for a close camera stays within a bounded size, and a raster size that no
// sprite holds any more is freed rather than kept for ever.
TEST_F(SoftwareCopy, VectorRastersAreBoundedAndFreedWhenUnused) {
    Renderer& r = *host.renderer();
    const std::string file = wgtest::TempDir("software-raster") + "/wide.svg";
    std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"1000\">"
                           "<rect width=\"2000\" height=\"1000\" fill=\"#336699\"/></svg>";
    std::shared_ptr<Texture> close = r.LoadTexture(file, 8);
    ASSERT_TRUE(close);
    EXPECT_LE(static_cast<double>(close->Width()) * close->Height(), 4.0e6) << close->Width() << "x" << close->Height();
    EXPECT_GT(close->Width(), 2000) << "still sharper than the plain size";
    EXPECT_EQ(r.LoadTexture(file, 8), close) << "one raster per size while it is in use";
    std::weak_ptr<Texture> gone = close;
    close.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(r.LoadTexture(file, 8)) << "made again when asked for again";
}
