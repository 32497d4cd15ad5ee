/*
 * Sizes and places the children of UI objects in rows, columns and grids. ApplyLayouts walks a
 * tree twice: fitters first resize their objects to the preferred size of the group beside them,
 * then groups write anchors, size and position into their children. Measuring and placing both
 * gather the children through one helper and read their sizes afresh from the rect transforms, so
 * no layout result is kept between passes.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

namespace {
// Size times scale is the room a child occupies; the pointer is borrowed for the current pass.
struct Child {
    RectTransform* rt;
    Vec2 size;   // unscaled size
    Vec2 scale;  // absolute scale
};

// The laid-out children: active objects with a rect transform, in sibling order.
void Children(const Transform& t, std::vector<Child>& out) {
    out.clear();
    for (Transform* c : t.Children()) {
        if (!c->gameObject().ActiveInHierarchy()) continue;
        auto* rt = c->gameObject().GetComponent<RectTransform>();
        if (!rt) continue;
        Vec3 s = c->LocalScale();
        // The rect includes the object's own scale, so it is divided out: 50 wide at scale 0.5
        // means size 100. Mirrored children count by magnitude, and a zero scale gives size 0
        // rather than a division by zero.
        Vec2 abs{std::fabs(s.x), std::fabs(s.y)};
        Rect r = rt->CanvasRect();
        out.push_back({rt, {abs.x > 0 ? r.w / abs.x : 0, abs.y > 0 ? r.h / abs.y : 0}, abs});
    }
}

// Anchors are numbered row by row, so MiddleRight, 5, gives column factor 1 and row factor 0.5.
float ColumnFactor(TextAnchor a) { return (static_cast<int>(a) % 3) * 0.5f; }
float RowFactor(TextAnchor a) { return (static_cast<int>(a) / 3) * 0.5f; }
} // namespace

Vec2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
    static std::vector<Child> kids;
    Children(transform(), kids);
    float along = 0, across = 0;
    for (const Child& c : kids) {
        float a = vertical_ ? c.size.y * c.scale.y : c.size.x * c.scale.x;
        float x = vertical_ ? c.size.x * c.scale.x : c.size.y * c.scale.y;
        along += a;
        across = std::max(across, x);
    }
    // The guard matters because size() is unsigned: with no children, size() - 1 would wrap to a
    // huge number.
    if (kids.size() > 1) along += spacing * float(kids.size() - 1);
    float padAlong = vertical_ ? paddingTop + paddingBottom : paddingLeft + paddingRight;
    float padAcross = vertical_ ? paddingLeft + paddingRight : paddingTop + paddingBottom;
    return vertical_ ? Vec2{across + padAcross, along + padAlong} : Vec2{along + padAlong, across + padAcross};
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
    auto* own = GetComponent<RectTransform>();
    if (!own) return;
    static std::vector<Child> kids;
    Children(transform(), kids);
    if (kids.empty()) return;
    Vec2 own2 = OwnSize();
    float W = own2.x, H = own2.y;
    float innerW = W - paddingLeft - paddingRight, innerH = H - paddingTop - paddingBottom;
    float innerAlong = vertical_ ? innerH : innerW, innerAcross = vertical_ ? innerW : innerH;
    bool controlAlong = vertical_ ? controlChildHeight : controlChildWidth;
    bool controlAcross = vertical_ ? controlChildWidth : controlChildHeight;
    bool expandAlong = vertical_ ? childForceExpandHeight : childForceExpandWidth;
    float alignAlong = vertical_ ? RowFactor(childAlignment) : ColumnFactor(childAlignment);
    float alignAcross = vertical_ ? ColumnFactor(childAlignment) : RowFactor(childAlignment);
    size_t n = kids.size();
    float gaps = spacing * float(n - 1);
    // An equal share of what the gaps leave: 320 inside, three children and spacing 10 give (320 -
    // 20) / 3 = 100.
    float slotShare = (innerAlong - gaps) / float(n);

    // Sizes along the axis, and the slot each child takes.
    static std::vector<float> sizeAlong, slot;
    sizeAlong.assign(n, 0);
    slot.assign(n, 0);
    float total = gaps;
    for (size_t i = 0; i < n; ++i) {
        float sc = vertical_ ? kids[i].scale.y : kids[i].scale.x;
        float len = vertical_ ? kids[i].size.y : kids[i].size.x;
        // Control resizes a child along the axis only together with expansion; dividing by the
        // scale makes the scaled length fill the share.
        if (controlAlong && expandAlong) len = sc > 0 ? std::max(0.f, slotShare) / sc : 0;
        sizeAlong[i] = len;
        // An expanded slot never gets smaller than its child: with shares of 100, a child of 140
        // takes 140 and the total overruns.
        slot[i] = expandAlong ? std::max(len * sc, slotShare) : len * sc;
        total += slot[i];
    }
    float cursor = (innerAlong - total) * alignAlong;
    // Oversized expanded slots start at the padding and overflow at the far end. Without expansion
    // the cursor may be negative: a centred row 20 too long starts at -10 and overflows both ends
    // equally.
    if (expandAlong) cursor = std::max(0.f, cursor);
    for (size_t i = 0; i < n; ++i) {
        Child& c = kids[i];
        RectTransform& rt = *c.rt;
        Vec2 size = c.size;
        float scAlong = vertical_ ? c.scale.y : c.scale.x, scAcross = vertical_ ? c.scale.x : c.scale.y;
        float across = vertical_ ? size.x : size.y;
        if (controlAcross) across = scAcross > 0 ? innerAcross / scAcross : 0;
        if (vertical_) size = {across, sizeAlong[i]};
        else size = {sizeAlong[i], across};
        float occAlong = sizeAlong[i] * scAlong, occAcross = across * scAcross;
        // Inside its slot, a child smaller than the slot is placed by the alignment too.
        float start = cursor + (slot[i] - occAlong) * alignAlong;
        float side = (innerAcross - occAcross) * alignAcross;
        float left = vertical_ ? paddingLeft + side : paddingLeft + start;
        float top = vertical_ ? paddingTop + start : paddingTop + side;
        float occW = size.x * c.scale.x, occH = size.y * c.scale.y;
        // Both anchors sit on the parent's top-left corner, so sizeDelta is the size itself and y
        // is negative downwards. The position is the pivot's: left 10, occupied width 100 and
        // pivot 0.5 give x 60.
        rt.anchorMin = rt.anchorMax = {0, 1};
        rt.sizeDelta = size;
        rt.anchoredPosition = {left + rt.pivot.x * occW, -(top + (1 - rt.pivot.y) * occH)};
        cursor += slot[i] + spacing;
    }
}

Vec2 LayoutGroup::OwnSize() const {
    auto* own = GetComponent<RectTransform>();
    if (!own) return {};
    Rect r = own->CanvasRect();
    Vec3 s = transform().LocalScale();
    return {s.x != 0 ? r.w / std::fabs(s.x) : 0, s.y != 0 ? r.h / std::fabs(s.y) : 0};
}

void LayoutGroup::Fields(FieldVisitor& v) {
    v.Field("paddingLeft", paddingLeft);
    v.Field("paddingRight", paddingRight);
    v.Field("paddingTop", paddingTop);
    v.Field("paddingBottom", paddingBottom);
    EnumField(v, "childAlignment", childAlignment,
              {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft",
               "LowerCenter", "LowerRight"});
}

void HorizontalOrVerticalLayoutGroup::Fields(FieldVisitor& v) {
    LayoutGroup::Fields(v);
    v.Field("spacing", spacing);
    v.Field("controlChildWidth", controlChildWidth);
    v.Field("controlChildHeight", controlChildHeight);
    v.Field("childForceExpandWidth", childForceExpandWidth);
    v.Field("childForceExpandHeight", childForceExpandHeight);
}

// Zero only for an empty grid, otherwise at least 1, so SetLayout can divide by it once it has
// ruled out no children.
int GridLayoutGroup::Columns(int count) const {
    if (count <= 0) return 0;
    switch (constraint) {
    case GridConstraint::FixedColumnCount:
        return std::max(1, constraintCount);
    case GridConstraint::FixedRowCount: {
        int rows = std::max(1, constraintCount);
        // Rounds up so the children need no more than the set rows: 7 children in 3 rows take (7 +
        // 2) / 3 = 3 columns.
        return (count + rows - 1) / rows;
    }
    case GridConstraint::Flexible:
        break;
    }
    float inner = OwnSize().x - paddingLeft - paddingRight;
    float step = cellSize.x + spacing.x;
    // The last column has no gap after it, so one gap is added to the width: 320 inside, cells of
    // 100 and gap 10 give 330 / 110 = 3. The small addend keeps an exact fit from rounding down a
    // column.
    int fit = step > 0 ? static_cast<int>(std::floor((inner + spacing.x) / step + 1e-4f)) : count;
    return std::clamp(fit, 1, count);
}

Vec2 GridLayoutGroup::PreferredSize() const {
    static std::vector<Child> kids;
    Children(transform(), kids);
    int n = static_cast<int>(kids.size());
    int cols = Columns(n);
    int rows = cols > 0 ? (n + cols - 1) / cols : 0;
    auto span = [](int k, float cell, float gap) { return k > 0 ? k * cell + (k - 1) * gap : 0.f; };
    return {span(cols, cellSize.x, spacing.x) + paddingLeft + paddingRight,
            span(rows, cellSize.y, spacing.y) + paddingTop + paddingBottom};
}

void GridLayoutGroup::SetLayout() {
    static std::vector<Child> kids;
    Children(transform(), kids);
    int n = static_cast<int>(kids.size());
    if (n == 0 || !GetComponent<RectTransform>()) return;
    int cols = Columns(n);
    int rows = (n + cols - 1) / cols;
    Vec2 size = OwnSize();
    float blockW = cols * cellSize.x + (cols - 1) * spacing.x, blockH = rows * cellSize.y + (rows - 1) * spacing.y;
    float left0 = paddingLeft + (size.x - paddingLeft - paddingRight - blockW) * ColumnFactor(childAlignment);
    float top0 = paddingTop + (size.y - paddingTop - paddingBottom - blockH) * RowFactor(childAlignment);
    for (int i = 0; i < n; ++i) {
        RectTransform& rt = *kids[i].rt;
        float left = left0 + (i % cols) * (cellSize.x + spacing.x);
        float top = top0 + (i / cols) * (cellSize.y + spacing.y);
        // Scale affects only the pivot offset, not the cell pitch, so a scaled child stays at its
        // cell's top-left corner.
        float occW = cellSize.x * kids[i].scale.x, occH = cellSize.y * kids[i].scale.y;
        rt.anchorMin = rt.anchorMax = {0, 1};
        rt.sizeDelta = cellSize;
        rt.anchoredPosition = {left + rt.pivot.x * occW, -(top + (1 - rt.pivot.y) * occH)};
    }
}

void GridLayoutGroup::Fields(FieldVisitor& v) {
    LayoutGroup::Fields(v);
    v.Field("cellSize", cellSize);
    v.Field("spacing", spacing);
    EnumField(v, "constraint", constraint, {"Flexible", "FixedColumnCount", "FixedRowCount"});
    v.Field("constraintCount", constraintCount);
}

void ContentSizeFitter::Apply() {
    auto* rt = GetComponent<RectTransform>();
    auto* group = GetComponent<LayoutGroup>();
    if (!rt || !group || !group->enabled()) return;
    Vec2 want = group->PreferredSize();
    Rect r = rt->CanvasRect();
    Vec3 s = transform().LocalScale();
    float w = s.x != 0 ? r.w / std::fabs(s.x) : 0, h = s.y != 0 ? r.h / std::fabs(s.y) : 0;
    // Adds the difference because with stretched anchors sizeDelta is not the whole size: 130
    // wanted at width 100 adds 30.
    if (horizontalFit == FitMode::PreferredSize) rt->sizeDelta.x += want.x - w;
    if (verticalFit == FitMode::PreferredSize) rt->sizeDelta.y += want.y - h;
}

void ContentSizeFitter::Fields(FieldVisitor& v) {
    EnumField(v, "horizontalFit", horizontalFit, {"Unconstrained", "PreferredSize"});
    EnumField(v, "verticalFit", verticalFit, {"Unconstrained", "PreferredSize"});
}

namespace {
void FitSizes(Transform& t) {
    if (!t.gameObject().ActiveInHierarchy()) return;
    // Children go first, so a group is measured after the fitted objects inside it have been
    // resized.
    for (Transform* c : t.Children()) FitSizes(*c);
    if (auto* f = t.gameObject().GetComponent<ContentSizeFitter>(); f && f->enabled()) f->Apply();
}
void PlaceChildren(Transform& t) {
    if (!t.gameObject().ActiveInHierarchy()) return;
    // The parent goes first, since its group may resize a child whose own group then lays out
    // within that size.
    if (auto* g = t.gameObject().GetComponent<LayoutGroup>(); g && g->enabled()) g->SetLayout();
    for (Transform* c : t.Children()) PlaceChildren(*c);
}
} // namespace

void ApplyLayouts(Transform& root) {
    FitSizes(root);
    PlaceChildren(root);
}

} // namespace eng
