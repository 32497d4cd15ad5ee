#pragma once
// Layout groups place the active children of their object in sibling order: a vertical group from
// the top down, a horizontal group from the left, a grid in rows of equal cells. Padding keeps a margin
// inside the object's rectangle, spacing separates neighbours, and childAlignment places the row
// or column when it is smaller than the rectangle (and each child across it). With
// controlChildWidth/Height a child's size on that axis is set (to the free space across the
// group, or shared out along it with childForceExpand); otherwise each child keeps its size.
// Children are anchored to the group's top-left corner. A ContentSizeFitter on the same object
// resizes it to what its children need (a scroll view's content growing with its items).
//
// Layouts are applied by the UI pass before drawing and by scroll views before they read their
// content's bounds; ApplyLayouts does it on request.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Label.h"

namespace eng {

class Transform;

// The base of the layout groups: padding inside the object's rectangle and the alignment of the
// laid-out block in it.
class LayoutGroup : public Component {
public:
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Sets the children's anchors, positions and, when controlled, sizes.
    virtual void SetLayout() = 0;
    // The size the children need with the padding, canvas units.
    virtual Vec2 PreferredSize() const = 0;

    void Fields(FieldVisitor& v) override;

protected:
    // Width and height of the object's rectangle without its own scale, canvas units.
    Vec2 OwnSize() const;
};

// A row (horizontal) or a column (vertical) of the children.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool controlChildWidth = false, controlChildHeight = false;
    bool childForceExpandWidth = false, childForceExpandHeight = false;

    void SetLayout() override;
    Vec2 PreferredSize() const override;
    void Fields(FieldVisitor& v) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    bool vertical_;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

// Cells of one size filled row by row from the top-left. The column count is what fits the width
// (Flexible, at least one), a fixed count, or what a fixed row count needs.
class GridLayoutGroup : public LayoutGroup {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{};
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    // Columns for `count` children in the current width.
    int Columns(int count) const;

    void SetLayout() override;
    Vec2 PreferredSize() const override;
    void Fields(FieldVisitor& v) override;
};

enum class FitMode { Unconstrained, PreferredSize };

// Resizes its object to the preferred size of the layout group on it, about its pivot.
class ContentSizeFitter : public Component {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void Apply();
    void Fields(FieldVisitor& v) override;
};

// Applies every enabled fitter and layout group at and below `root` (active objects only): sizes
// from the leaves up, then positions from the root down.
void ApplyLayouts(Transform& root);

} // namespace eng
