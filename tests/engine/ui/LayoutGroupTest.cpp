// Layout groups: where rows, columns and grids put their children, and content fitted to them.
#include "UiFixture.h"
#include "engine/ui/LayoutGroup.h"

using namespace eng;

namespace {

// Tests build a group, set its fields, call Layout and read the children back with R. Rectangles
// are in canvas units with y up, so the top edge of the group is y = 100 and rows further down
// have smaller y.
class LayoutGroupTest : public wgtest::UiFixture {
protected:
    // A 100x100 group covering the canvas, with children of the given sizes.
    template <class G>
    G* Group(std::initializer_list<Vec2> sizes) {
        group = Element("group", {0, 0, 100, 100});
        G* g = group->AddComponent<G>();
        // In tests that loop over cases the previous group is already destroyed, so the old
        // pointers must not be kept.
        kids.clear();
        int i = 0;
        // Children all start at (0, 0); any other position read back later was set by the layout.
        for (Vec2 s : sizes) kids.push_back(Element("c" + std::to_string(i++), {0, 0, s.x, s.y}, group));
        return g;
    }
    // The index is the order of creation. It stays with the child when its sibling index changes.
    Rect R(int i) const { return kids[i]->GetComponent<RectTransform>()->CanvasRect(); }
    // Starts at the canvas, above the group, so a fitter on the group itself is applied too.
    // Fields set after this call need another one to show.
    void Layout() { ApplyLayouts(canvasObj->transform()); }

    GameObject* group = nullptr;
    std::vector<GameObject*> kids;
};

// Compares with a small tolerance because centred and shared-out positions are fractions; what
// tells which rectangle failed.
void ExpectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.w, want.w, 1e-3) << what;
    EXPECT_NEAR(got.h, want.h, 1e-3) << what;
}

// Inside the padding the column runs from y 90 down to 10. From the top, the first child sits at
// 90 - 20 = 70 and the second at 70 - 5 - 10 = 55. Centred, the 35-high block leaves 45 free, so
// it starts 22.5 lower, at 67.5, and each child is centred across by its own width.
TEST_F(LayoutGroupTest, VerticalColumnFromTheTop) {
    struct Case {
        const char* name;
        TextAnchor align;
        bool controlWidth, expandHeight;
        Rect first, second;
    } cases[] = {
        // padding 10 all round, spacing 5; children 30x20 and 40x10. y is up: the top is 100.
        {"upper left", TextAnchor::UpperLeft, false, false, {10, 70, 30, 20}, {10, 55, 40, 10}},
        {"middle centre", TextAnchor::MiddleCenter, false, false, {35, 47.5f, 30, 20}, {30, 32.5f, 40, 10}},
        {"width controlled", TextAnchor::UpperLeft, true, false, {10, 70, 80, 20}, {10, 55, 80, 10}},
        // 80 of height less one gap of 5, shared: 37.5 each.
        {"height shared out", TextAnchor::UpperLeft, false, true, {10, 52.5f, 30, 37.5f}, {10, 10, 40, 37.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* g = Group<VerticalLayoutGroup>({{30, 20}, {40, 10}});
        g->paddingLeft = g->paddingRight = g->paddingTop = g->paddingBottom = 10;
        g->spacing = 5;
        g->childAlignment = c.align;
        g->controlChildWidth = c.controlWidth;
        // One flag switches on both settings, so the children are stretched to fill their share of
        // the height and not just spread out.
        g->controlChildHeight = c.expandHeight;
        g->childForceExpandHeight = c.expandHeight;
        Layout();
        ExpectRect(R(0), c.first, "first");
        ExpectRect(R(1), c.second, "second");
        engine.DestroyImmediate(group);
    }
}

// An inactive child takes neither its width nor a gap: the third starts at 20 + 4 = 24. After the
// move the order of widths is 10, 20, 30, giving x 0, 14 and 38.
TEST_F(LayoutGroupTest, HorizontalRowSkipsInactiveChildrenAndFollowsSiblingOrder) {
    auto* g = Group<HorizontalLayoutGroup>({{20, 20}, {30, 10}, {10, 10}});
    g->spacing = 4;
    g->childAlignment = TextAnchor::LowerLeft;
    kids[1]->SetActive(false);
    Layout();
    ExpectRect(R(0), {0, 0, 20, 20}, "first");
    ExpectRect(R(2), {24, 0, 10, 10}, "third after the first");
    kids[1]->SetActive(true);
    kids[2]->transform().SetSiblingIndex(0);
    Layout();
    ExpectRect(R(2), {0, 0, 10, 10}, "moved to the front");
    ExpectRect(R(0), {14, 0, 20, 20}, "then the first");
    ExpectRect(R(1), {38, 0, 30, 10}, "then the second");
}

// Flexible picks the largest count that fits: four cells need 4 x 20 + 3 x 5 = 95, five would need
// 120. A fixed row count gives the columns by rounding up, so five children in two rows need
// three.
TEST_F(LayoutGroupTest, GridFillsRowsFromTheTopLeft) {
    struct Case {
        const char* name;
        GridConstraint constraint;
        int count;
        int columns;
    } cases[] = {
        {"flexible: as many 20-wide cells as fit 100 with gaps of 5", GridConstraint::Flexible, 0, 4},
        {"two columns", GridConstraint::FixedColumnCount, 2, 2},
        {"two rows of five children: three columns", GridConstraint::FixedRowCount, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The children are 1x1 so that their final size can come from cellSize alone.
        auto* g = Group<GridLayoutGroup>({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
        g->cellSize = {20, 10};
        g->spacing = {5, 2};
        g->constraint = c.constraint;
        g->constraintCount = c.count;
        Layout();
        EXPECT_EQ(g->Columns(5), c.columns);
        for (int i = 0; i < 5; ++i) {
            int col = i % c.columns, row = i / c.columns;
            // A column step is 20 + 5 and a row step 10 + 2; the first row's lower edge is at 100
            // - 10 = 90.
            ExpectRect(R(i), {col * 25.f, 90 - row * 12.f, 20, 10}, kids[i]->Name().c_str());
        }
        engine.DestroyImmediate(group);
    }
}

// Alignment moves the block as a whole. The third child is alone in its row but stays in the first
// column, at x 30, and is not centred by itself.
TEST_F(LayoutGroupTest, GridAlignsItsBlockAndFitsItsContent) {
    auto* g = Group<GridLayoutGroup>({{1, 1}, {1, 1}, {1, 1}});
    g->cellSize = {20, 20};
    g->constraint = GridConstraint::FixedColumnCount;
    g->constraintCount = 2;
    g->childAlignment = TextAnchor::MiddleCenter;
    Layout();
    // Block 40x40 in the middle of 100x100.
    ExpectRect(R(0), {30, 50, 20, 20}, "first");
    ExpectRect(R(2), {30, 30, 20, 20}, "third, second row");
    EXPECT_EQ(g->PreferredSize().x, 40);
    EXPECT_EQ(g->PreferredSize().y, 40);
}

TEST_F(LayoutGroupTest, FitterGrowsTheContentWithItsItems) {
    auto* g = Group<VerticalLayoutGroup>({{50, 30}, {50, 30}, {50, 30}, {50, 30}});
    g->spacing = 10;
    auto* rt = group->GetComponent<RectTransform>();
    // Anchors and pivot at the top left fix that corner, so extra height goes downwards. The top
    // stays at y 100 and the lower edge lands at 100 - 150 = -50, outside the canvas.
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->anchoredPosition = {};
    group->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    Layout();
    // 4 x 30 + 3 x 10, grown downwards from the top edge.
    ExpectRect(rt->CanvasRect(), {0, -50, 100, 150}, "content");
    ExpectRect(R(3), {0, -50, 50, 30}, "last item at the bottom");
}

// The row is 20 + 5 + 20 = 45 wide in a space of 70, so lower right starts at 80 - 45 = 35 and the
// centre at 10 + 12.5 = 22.5. The second child counts with its scaled size, 20 and not 10, both
// for the room it takes and for the rectangle read back.
TEST_F(LayoutGroupTest, HorizontalRowWithPaddingAlignmentPivotsAndScale) {
    struct Case {
        const char* name;
        TextAnchor align;
        bool controlHeight, expandWidth;
        Rect a, b;
    } cases[] = {
        // padding left 10, right 20, top 5, bottom 15, spacing 5: inside, x 10..80 and y 15..95.
        // a is 20x30 about its centre, b 10x10 about its bottom-right corner at scale 2 (20x20).
        {"upper left", TextAnchor::UpperLeft, false, false, {10, 65, 20, 30}, {35, 75, 20, 20}},
        {"lower right", TextAnchor::LowerRight, false, false, {35, 15, 20, 30}, {60, 15, 20, 20}},
        {"middle centre", TextAnchor::MiddleCenter, false, false, {22.5f, 40, 20, 30}, {47.5f, 45, 20, 20}},
        {"height controlled: the full 80", TextAnchor::UpperLeft, true, false, {10, 15, 20, 80}, {35, 15, 20, 80}},
        // Slots of (70 - 5) / 2 = 32.5, each child at the start of its own.
        {"width expanded, sizes kept", TextAnchor::UpperLeft, false, true, {10, 65, 20, 30}, {47.5f, 75, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* g = Group<HorizontalLayoutGroup>({{20, 30}, {10, 10}});
        // Mixed pivots show that the layout places the visible rectangle and not the pivot point.
        kids[0]->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
        kids[1]->GetComponent<RectTransform>()->pivot = {1, 0};
        kids[1]->transform().SetLocalScale({2, 2, 1});
        g->paddingLeft = 10;
        g->paddingRight = 20;
        g->paddingTop = 5;
        g->paddingBottom = 15;
        g->spacing = 5;
        g->childAlignment = c.align;
        g->controlChildHeight = c.controlHeight;
        // The width is not controlled here, so expanding widens the slots but leaves the
        // children's sizes: b starts at 10 + 32.5 + 5 = 47.5.
        g->childForceExpandWidth = c.expandWidth;
        Layout();
        ExpectRect(R(0), c.a, "a");
        ExpectRect(R(1), c.b, "b");
        engine.DestroyImmediate(group);
    }
}

// Four columns would need 95 of the 90 left beside the padding, so three fit. The first row's
// lower edge is at 100 - 20 - 10 = 70 and the second's 12 further down, at 58.
TEST_F(LayoutGroupTest, GridKeepsItsPaddingAndSkipsInactiveChildren) {
    auto* g = Group<GridLayoutGroup>({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
    g->cellSize = {20, 10};
    g->spacing = {5, 2};
    g->paddingLeft = 10;
    g->paddingTop = 20;
    kids[2]->SetActive(false);
    Layout();
    // 90 wide inside: three columns; four active children in two rows.
    EXPECT_EQ(g->Columns(4), 3);
    ExpectRect(R(0), {10, 70, 20, 10}, "first");
    ExpectRect(R(1), {35, 70, 20, 10}, "second");
    ExpectRect(R(3), {60, 70, 20, 10}, "fourth takes the third's cell");
    ExpectRect(R(4), {10, 58, 20, 10}, "fifth on the second row");
    // Top padding, two rows and the gap between them; the inactive child adds nothing.
    EXPECT_EQ(g->PreferredSize().y, 20 + 10 + 2 + 10);
}

} // namespace
