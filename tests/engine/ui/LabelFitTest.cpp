// Inline icons, text that does not fit its label, and what missing art does: icons sit on the
// text line at the text's size, a text larger than its rectangle is shrunk (best fit) or clipped
// and never drawn over its neighbours, and a missing sprite, icon or template leaves an empty
// space and one log line, however often it is drawn.
#include <filesystem>
#include <fstream>

#include "UiFixture.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

using namespace eng;

namespace {

// Every name the screens write as <sprite name="...">.
const char* const kSheet[] = {
    "Icon_Bread", "Icon_Coin", "Icon_Gem", "Icon_EXP", "Rune", "UpArrow", "Icon_EnemyWhite",
    "Icon_EnemyGreen", "Icon_EnemyYellow", "Icon_EnemyRed", "Icon_Boss",
    "Star0", "Star1", "Star2", "Star3", "Star4", "Star5", "Star6",
    "Btn_Camp_4", "Btn_Camp_6", "Btn_Camp_7", "Btn_Camp_8", "Btn_Camp_9", "Btn_Camp_10", "Btn_Camp_11",
};

struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < 0; }
    int Height() const { return y1 - y0 + 1; }
};

class LabelFitTest : public wgtest::UiFixture {
protected:
    explicit LabelFitTest(int w = 100, int h = 100) : UiFixture(w, h) {}
    void SetUp() override {
        UiFixture::SetUp();
        old_ = Console::SetSink([this](LogLevel l, std::string_view m) {
            if (l == LogLevel::Error) errors.emplace_back(m);
        });
    }
    void TearDown() override { Console::SetSink(old_); }

    Label* MakeLabel(const std::string& text, Rect r, int size = 40) {
        auto* l = Element("label", r)->AddComponent<Label>();
        l->SetText(text);
        l->fontSize = size;
        return l;
    }
    // Bounds of the lit pixels of the last frame (the background is black).
    Box Lit(int x0 = 0, int x1 = -1) const {
        int w = host.renderer()->Width(), h = host.renderer()->Height();
        if (x1 < 0) x1 = w;
        Box b;
        for (int y = 0; y < h; ++y)
            for (int x = x0; x < x1; ++x) {
                wgtest::Rgb c = At(x, y);
                if (c.r + c.g + c.b < 90) continue;
                b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
            }
        return b;
    }
    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& e : errors) n += e.find(part) != std::string::npos;
        return n;
    }
    std::vector<std::string> errors;
    Console::Sink old_;
};

TEST_F(LabelFitTest, EveryIconOfTheSheetLoads) {
    for (const char* name : kSheet) {
        auto s = Sprite::Load(Label::SpriteSheet() + "/" + name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_GT(s->Size().x, 0) << name;
        EXPECT_NEAR(s->Size().x / s->Size().y, 1.f, 0.01f) << name << ": icons are square";
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(LabelFitTest, IconSitsOnTheTextLineAtTheTextsSize) {
    // A capital alone, then the icon alone, each at two sizes: the icon spans the capital's
    // height (from its top to a little below the baseline) and grows with the size.
    for (int size : {20, 40}) {
        SCOPED_TRACE(size);
        Label* l = MakeLabel("H", {0, 0, 100, 100}, size);
        Draw();
        Box capital = Lit();
        l->SetText("<sprite name=\"Icon_Coin\">");
        Draw();
        Box icon = Lit();
        ASSERT_FALSE(icon.Empty());
        EXPECT_NEAR(icon.y0, capital.y0, size * 0.12f + 1);
        EXPECT_GE(icon.y1, capital.y1 - 1) << "reaches the baseline";
        EXPECT_LE(icon.y1, capital.y1 + size * 0.2f) << "no deeper than the letters' tails";
        l->gameObject().SetActive(false);
    }
}

TEST_F(LabelFitTest, MissingIconLeavesAnEmptySquareAndOneLogLine) {
    Label* both = MakeLabel("A<sprite name=\"NoSuchIcon\">A", {0, 0, 100, 100});
    Label* plain = MakeLabel("AA", {0, 0, 100, 100});
    for (int frame = 0; frame < 3; ++frame) {
        both->color = {1, 1, float(frame) / 3.f, 1};  // a new colour lays the text out again
        Draw();
    }
    EXPECT_EQ(Count("NoSuchIcon"), 1);
    EXPECT_EQ(both->RenderCount(), 3);
    EXPECT_GT(both->RenderedSize().x, plain->RenderedSize().x + 20) << "the icon's square is kept";
}

TEST_F(LabelFitTest, MissingImageSpriteDrawsNothingAndLogsOnce) {
    auto* img = Element("img", {0, 0, 100, 100})->AddComponent<Image>();
    img->SetSprite("UI/Sprites/NoSuchPicture");
    auto* again = Element("img2", {0, 0, 100, 100})->AddComponent<Image>();
    again->SetSprite("UI/Sprites/NoSuchPicture");
    for (int frame = 0; frame < 3; ++frame) Draw();
    EXPECT_TRUE(Lit().Empty()) << "no white box in place of the picture";
    EXPECT_EQ(Count("NoSuchPicture"), 1);
    // An image without any sprite is still a plain rectangle of its colour.
    Element("panel", {10, 10, 20, 20})->AddComponent<Image>();
    Draw();
    EXPECT_FALSE(Lit().Empty());
}

TEST_F(LabelFitTest, MissingOrBrokenTemplateIsReportedOnce) {
    std::string dir = wgtest::TempDir("broken-template");
    std::ofstream(dir + "/Broken.prefab") << "{\"name\": ";
    Application::SetResourcesPath(dir);
    Resources::ClearCache();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Resources::LoadTemplate("NoSuchTemplate"), nullptr);
        EXPECT_EQ(Resources::LoadTemplate("Broken"), nullptr);
    }
    EXPECT_EQ(Count("NoSuchTemplate"), 1);
    EXPECT_EQ(Count("Broken.prefab"), 1);
    Resources::ClearCache();
    Application::SetResourcesPath(WG_STAGED_RESOURCES);
}

struct OverflowCase {
    const char* name;
    const char* text;
    bool wrap;
};
const OverflowCase kOverflow[] = {
    {"one long line", "Not enough bread for this", false},
    {"a word longer than the width", "Incomprehensibilities", true},
    {"more lines than the height", "ab\nab\nab\nab", true},
};

TEST_F(LabelFitTest, TextLargerThanItsLabelIsClippedToItsRectangle) {
    for (const OverflowCase& c : kOverflow) {
        SCOPED_TRACE(c.name);
        Label* l = MakeLabel(c.text, {30, 30, 40, 40}, 30);
        l->wrap = c.wrap;
        l->alignment = TextAnchor::MiddleCenter;
        Draw();
        Box b = Lit();
        ASSERT_FALSE(b.Empty());
        // The rectangle is x 30..70, y 30..70 from the top; a pixel of slack for rounding.
        EXPECT_GE(b.x0, 29);
        EXPECT_LE(b.x1, 71);
        EXPECT_GE(b.y0, 29);
        EXPECT_LE(b.y1, 71);
        l->gameObject().SetActive(false);
    }
}

TEST_F(LabelFitTest, BestFitShrinksToTheRectangleDownToTheMinimumThenClips) {
    for (const OverflowCase& c : kOverflow) {
        SCOPED_TRACE(c.name);
        Label* l = MakeLabel(c.text, {10, 30, 80, 40}, 30);
        l->wrap = c.wrap;
        l->bestFit = true;
        l->minFontSize = 4;
        Draw();
        EXPECT_LT(l->FittedPixelSize(), 30);
        EXPECT_GE(l->FittedPixelSize(), 4);
        EXPECT_LE(l->RenderedSize().x, 80.5f);
        EXPECT_LE(l->RenderedSize().y, 40.5f);
        // One step larger would not fit: the largest fitting size is taken.
        Label* bigger = MakeLabel(c.text, {10, 30, 80, 40}, l->FittedPixelSize() + 1);
        bigger->wrap = c.wrap;
        bigger->gameObject().SetActive(true);
        Draw();
        EXPECT_TRUE(bigger->RenderedSize().x > 80.5f || bigger->RenderedSize().y > 40.5f);
        l->gameObject().SetActive(false);
        bigger->gameObject().SetActive(false);
    }
    // A minimum that is still too large: the minimum size, clipped.
    Label* l = MakeLabel("Not enough bread for this", {30, 30, 40, 40}, 30);
    l->wrap = false;
    l->bestFit = true;
    l->minFontSize = 20;
    Draw();
    EXPECT_EQ(l->FittedPixelSize(), 20);
    Box b = Lit();
    EXPECT_GE(b.x0, 29);
    EXPECT_LE(b.x1, 71);
    // A text that fits keeps its size.
    l->SetText("ab");
    Draw();
    EXPECT_EQ(l->FittedPixelSize(), 30);
}

TEST_F(LabelFitTest, UnchangedTextIsNotLaidOutAgain) {
    Label* l = MakeLabel("Gold <sprite name=\"Icon_Coin\"> 10", {0, 0, 100, 40}, 20);
    Label* fit = MakeLabel("A rather long line of text", {0, 50, 100, 40}, 30);
    fit->bestFit = true;
    fit->wrap = false;
    Draw();
    const int plainLayouts = l->LayoutCount(), fitLayouts = fit->LayoutCount();
    EXPECT_EQ(plainLayouts, 1);
    EXPECT_GT(fitLayouts, 1) << "best fit tried several sizes";
    for (int frame = 0; frame < 5; ++frame) {
        l->GetComponent<RectTransform>()->anchoredPosition.x = float(frame);  // moving is not a change
        l->color.a = 1.f - 0.1f * float(frame);                                 // nor is a fade
        Draw();
    }
    EXPECT_EQ(l->LayoutCount(), plainLayouts);
    EXPECT_EQ(fit->LayoutCount(), fitLayouts);
    l->SetText("Gold <sprite name=\"Icon_Coin\"> 11");
    Draw();
    EXPECT_EQ(l->LayoutCount(), plainLayouts + 1);
}

TEST_F(LabelFitTest, TextChangingSizeAtEveryFrameIsComposedAtFewSizes) {
    Label* l = MakeLabel("123", {0, 0, 100, 100}, 20);
    l->wrap = false;  // as popups are: a wrapping width in a fixed rectangle changes with the size
    Draw();
    Box start = Lit();
    for (int size = 21; size <= 60; ++size) {  // a popup growing frame by frame
        l->fontSize = size;
        Draw();
    }
    EXPECT_LE(l->LayoutCount(), 12) << "40 sizes, composed at a handful of steps";
    EXPECT_GE(l->FittedPixelSize(), 60) << "never drawn larger than composed";
    Box grown = Lit();
    EXPECT_NEAR(grown.Height(), start.Height() * 3.f, start.Height() * 0.4f) << "drawn at the size asked for";
    // Shrinking away reuses the texture until it is drawn at less than half its size.
    const int grownLayouts = l->LayoutCount();
    for (int size = 59; size >= 4; --size) {
        l->fontSize = size;
        Draw();
    }
    EXPECT_LE(l->LayoutCount() - grownLayouts, 4);
    EXPECT_LT(Lit().Height(), start.Height()) << "drawn small, from the large texture";
    // Once the size stays put the text is composed sharp at its own size again.
    l->fontSize = 30;
    for (int frame = 0; frame < 40; ++frame) Draw();
    EXPECT_EQ(l->FittedPixelSize(), 30);
    const int settled = l->LayoutCount();
    for (int frame = 0; frame < 5; ++frame) Draw();
    EXPECT_EQ(l->LayoutCount(), settled);
}

// Every shipped language is drawn in the labels' font without a missing glyph.
TEST_F(LabelFitTest, FontHasEveryCharacterOfEveryLanguage) {
    ASSERT_TRUE(host.renderer()->HasFont());
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(WG_STAGED_RESOURCES "/Data/Language")) {
        if (e.path().extension() != ".txt") continue;
        ++files;
        std::string text = wgtest::Slurp(e.path());
        ASSERT_FALSE(text.empty()) << e.path();
        for (bool bold : {false, true}) {
            std::vector<uint32_t> missing = host.renderer()->MissingGlyphs(text, bold);
            std::string list;
            for (uint32_t cp : missing) list += " U+" + std::to_string(cp);
            EXPECT_TRUE(missing.empty()) << e.path().filename() << (bold ? " bold" : "") << ":" << list;
        }
    }
    EXPECT_GE(files, 2);
    // The check itself sees a Chinese character, which the Latin font lacks.
    EXPECT_EQ(host.renderer()->MissingGlyphs("a\xE4\xB8\xAD" "a", false).size(), 1u);
}

// A label with every icon, written to <build>/screens/inline_icons.png for a look.
class InlineIconSheetTest : public LabelFitTest {
protected:
    InlineIconSheetTest() : LabelFitTest(960, 300) {}
};

TEST_F(InlineIconSheetTest, EveryIconInALine) {
    std::string line1, line2;
    int i = 0;
    for (const char* name : kSheet) (i++ < 11 ? line1 : line2) += std::string("<sprite name=\"") + name + "\">";
    MakeLabel("Not enough bread <sprite name=\"Icon_Bread\">  <sprite name=\"Icon_EnemyWhite\"> 5  "
              "<sprite name=\"Icon_Gem\"> 3\n" + line1 + "\n<size=60%>" + line2 + " small</size>\n" + line2,
              {10, 10, 940, 280}, 44);
    Draw();
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::filesystem::create_directories(WG_BINARY_DIR "/screens");
    EXPECT_TRUE(host.SaveScreenshot(WG_BINARY_DIR "/screens/inline_icons.png"));
}

} // namespace
