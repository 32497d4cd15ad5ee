// Labels drawn headless: text reaches the screen in its colours, and the texture is reused
// until something that changes its pixels changes.
#include "UiFixture.h"
#include "engine/ui/Label.h"

using namespace eng;

namespace {

class LabelTest : public wgtest::UiFixture {
protected:
    Label* MakeLabel(const std::string& text, Rect r = {0, 0, 100, 100}) {
        auto* l = Element("label", r)->AddComponent<Label>();
        l->SetText(text);
        l->fontSize = 40;
        return l;
    }
    // Pixels of a colour class in the frame: red-ish, green-ish.
    int Count(bool (*pred)(wgtest::Rgb)) {
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) n += pred(At(x, y));
        return n;
    }
};

bool Reddish(wgtest::Rgb c) { return c.r > 150 && c.g < 80 && c.b < 80; }
bool Greenish(wgtest::Rgb c) { return c.g > 150 && c.r < 80 && c.b < 80; }

TEST_F(LabelTest, TaggedRunsTakeTheirColourAndOthersTheLabels) {
    ASSERT_TRUE(host.renderer()->HasFont());
    Label* l = MakeLabel("<color=red>H</color>H");
    l->color = {0, 1, 0, 1};
    Draw();
    EXPECT_GT(Count(Reddish), 20);
    EXPECT_GT(Count(Greenish), 20);
}

TEST_F(LabelTest, TextureIsReusedUntilTheTextChanges) {
    Label* l = MakeLabel("Gold 10");
    Draw();
    EXPECT_EQ(l->RenderCount(), 1);
    l->SetText("Gold 10");
    l->color.a = 0.5f;  // a fade alone keeps the texture
    Draw();
    EXPECT_EQ(l->RenderCount(), 1);
    l->SetText("Gold 11");
    Draw();
    EXPECT_EQ(l->RenderCount(), 2);
    l->color = {1, 0, 0, 1};
    Draw();
    EXPECT_EQ(l->RenderCount(), 3);
}

TEST_F(LabelTest, LineBreaksAndWrappingAddLines) {
    Label* one = MakeLabel("ab");
    Draw();
    float h1 = one->RenderedSize().y;
    Label* two = MakeLabel("ab\r\nab");
    Draw();
    float h2 = two->RenderedSize().y;
    EXPECT_GT(h2, h1 * 1.5f);
    // Words that do not fit the width go on the next line.
    Label* wrapped = MakeLabel("ab ab ab ab ab", {0, 0, 60, 100});
    Draw();
    EXPECT_LE(wrapped->RenderedSize().x, 60);
    EXPECT_GT(wrapped->RenderedSize().y, h1 * 2.5f);
}

} // namespace
