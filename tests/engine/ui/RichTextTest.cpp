// The label markup: tags, inline sprites, line breaks, and tags we do not know.
#include <gtest/gtest.h>

#include "engine/ui/RichText.h"

using namespace eng;
using Kind = RichItem::Kind;

namespace {

// Checks that label markup turns into the right flat list of text, line break and sprite items,
// each with the style in force at that point. The small builders here make the expected items, a
// table compares whole lists with what ParseRichText returns, and the later tests look at sprites
// and at PlainText, which keeps only the readable text.
RichItem Text(std::string t, RichStyle s = {}) { return {Kind::Text, std::move(t), s}; }
// A break carries a style too: in the align case it is expected to be left-aligned like the text
// around it.
RichItem Break(RichStyle s = {}) { return {Kind::LineBreak, {}, s}; }
RichStyle Colored(Color c) { RichStyle s; s.color = c; return s; }

struct Case {
    const char* name;
    const char* markup;
    std::vector<RichItem> expected;
};

TEST(RichText, ParsesTheMarkup) {
    RichStyle red = Colored({1, 0, 0, 1});
    RichStyle small;
    small.sizeScale = 0.6f;
    // Copied before sub is set, so it holds both settings, as the inner text of the nested size
    // and sub tags must.
    RichStyle smallSub = small;
    smallSub.sub = true;
    RichStyle left;
    left.align = TextAlign::Left;
    RichStyle big;
    // A bare number sets the absolute size, while a percentage sets the scale: 60% is 0.6.
    big.sizeAbsolute = 40;
    // Text on both sides of a dropped tag must come out as one item, so the stray closing tag
    // expects "ab" and not two pieces.
    const Case cases[] = {
        {"plain", "Gold", {Text("Gold")}},
        {"named colour", "a<color=red>b</color>c", {Text("a"), Text("b", red), Text("c")}},
        {"hex colour", "<color=#00FF80>x</color>", {Text("x", Colored(Color::FromBytes(0, 255, 128)))}},
        {"hex colour with alpha", "<color=#FF000080>x", {Text("x", Colored(Color::FromBytes(255, 0, 0, 128)))}},
        {"nested colours restore", "<color=red><color=white>w</color>r</color>",
         {Text("w", Colored({1, 1, 1, 1})), Text("r", red)}},
        {"size and sub nest", "H<size=60%><sub>2</sub></size>O", {Text("H"), Text("2", smallSub), Text("O")}},
        {"absolute size", "<size=40>x</size>", {Text("x", big)}},
        {"CR LF is one break", "a\r\nb", {Text("a"), Break(), Text("b")}},
        {"LF and CR alone break too", "a\nb\rc", {Text("a"), Break(), Text("b"), Break(), Text("c")}},
        {"empty lines stay", "a\r\n\r\nb", {Text("a"), Break(), Break(), Text("b")}},
        {"align applies to what follows", "<align=\"left\">a\r\nb", {Text("a", left), Break(left), Text("b", left)}},
        {"unknown tag kept as text", "<foo>bar", {Text("<foo>bar")}},
        {"bad colour kept as text", "<color=mauve>x", {Text("<color=mauve>x")}},
        {"unclosed bracket kept", "1 < 2 and <b", {Text("1 < 2 and <b")}},
        {"stray closing tag ignored", "a</color>b", {Text("ab")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseRichText(c.markup), c.expected);
    }
}

TEST(RichText, InlineSpritesCarryTheirNameAndStyle) {
    // The colour closes before the single space, so the space is an item of its own and the second
    // sprite has no colour.
    auto items = ParseRichText("<color=yellow>+5 <sprite name=\"Gem\"></color> <sprite name=Gold>");
    // Stops the test on a wrong count, since the lines below index up to items[3].
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "+5 ");
    EXPECT_EQ(items[1].kind, Kind::Sprite);
    EXPECT_EQ(items[1].text, "Gem");
    ASSERT_TRUE(items[1].style.color.has_value());
    EXPECT_EQ(*items[1].style.color, *NamedColor("yellow"));
    EXPECT_EQ(items[2].text, " ");
    EXPECT_EQ(items[3].kind, Kind::Sprite);
    EXPECT_EQ(items[3].text, "Gold");
    EXPECT_FALSE(items[3].style.color.has_value());
    // A sprite tag without a name is no sprite.
    EXPECT_EQ(ParseRichText("<sprite name=\"\">"), (std::vector<RichItem>{Text("<sprite name=\"\">")}));
}

TEST(RichText, PlainTextDropsTags) {
    // The space between the two tags stays, and CR LF comes out as a single newline.
    EXPECT_EQ(PlainText("<color=red>Lv</color> <size=80%>3</size>\r\nok"), "Lv 3\nok");
}

} // namespace
