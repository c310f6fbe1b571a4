// Automatic layout: rows, columns, grids and fitters. It runs once a frame, just before drawing, for what has changed;
// call Layout::Update first when you must measure at once. Inactive nodes are neither laid out nor given room.
#pragma once

#include "engine/ui/ui_types.h"

namespace qv {

class Layout {
public:
    // Brings every canvas and every pending layout up to date.
    static void Update();
    // The same, laying out all below the node even if nothing there has changed.
    static void Rebuild(Node& node);
    static void MarkDirty(const Node& node);

    // What the node's layout element, else its row, column or grid, else its graphics ask for. Never negative.
    static LayoutSizes SizesOf(const Node& node, Axis axis);
    static float PreferredWidth(const Node& node) { return SizesOf(node, Axis::Horizontal).preferred; }
    static float PreferredHeight(const Node& node) { return SizesOf(node, Axis::Vertical).preferred; }
};

// Overrides what a node asks of a layout that controls its size. A negative value leaves that to the node's content.
class LayoutElement : public UiComponent {
public:
    LayoutElement() : UiComponent(Role::LayoutElement) {}

    Vec2 Min() const { return _min; }
    void SetMin(Vec2 size);
    Vec2 Preferred() const { return _preferred; }
    void SetPreferred(Vec2 size);
    // Shares of the room that is left over.
    Vec2 Flexible() const { return _flexible; }
    void SetFlexible(Vec2 weights);
    bool IsIgnored() const { return _ignore; }
    void SetIgnored(bool ignore);

    LayoutSizes Measure(Axis axis) const override;

    QV_RECORD(_preferred, _min, _flexible, _ignore)

private:
    Vec2 _preferred{-1, -1};
    Vec2 _min{-1, -1};
    Vec2 _flexible{-1, -1};
    bool _ignore = false;
};

// The base of what sets rectangles in the layout pass: all widths first, then all heights.
class LayoutDriver : public UiComponent {
public:
    ~LayoutDriver() override;

protected:
    explicit LayoutDriver(Role role);
    virtual void Apply(Axis axis) = 0;

private:
    friend class LayoutPass;
    bool _dirty = true;
    Vec2 _appliedSize;
    Vec2 _appliedParentSize;
};

// Children keep their own size along an axis unless it is controlled; then they get what they ask for (SizesOf).
// Expanding shares out the spare room too: as size when controlled, otherwise as gaps.
struct LineOptions {
    float spacing = 0;
    Align align = Align::Center;
    Insets padding = {};
    bool controlWidth = false;
    bool controlHeight = false;
    bool expandWidth = false;
    bool expandHeight = false;
    bool reverse = false;

    QV_RECORD(spacing, align, padding, controlWidth, controlHeight, expandWidth, expandHeight, reverse)
};

class LineLayout : public LayoutDriver {
public:
    const LineOptions& Options() const { return _options; }
    // For changing the options; do not keep the reference.
    LineOptions& Edit();
    LayoutSizes Measure(Axis axis) const override;

    template <class Visitor>
    void VisitFields(Visitor&& visit) {
        _options.VisitFields(visit);
    }

protected:
    explicit LineLayout(Axis direction) : LayoutDriver(Role::LayoutGroup), _direction(direction) {}
    void Apply(Axis axis) override;

private:
    LayoutSizes SizesOfChild(const Node& child, Axis axis) const;
    void Place(Node& child, Axis axis, float start, float room, float own) const;

    Axis _direction;
    LineOptions _options;
};

class RowLayout : public LineLayout {
public:
    RowLayout() : LineLayout(Axis::Horizontal) {}
};

class ColumnLayout : public LineLayout {
public:
    ColumnLayout() : LineLayout(Axis::Vertical) {}
};

// Equal cells from the top left. With neither count given, as many columns as fit.
struct GridOptions {
    Vec2 cell = {100, 100};
    Vec2 spacing = {};
    int columns = 0;
    int rows = 0;
    Align align = Align::TopLeft;
    Insets padding = {};
    bool columnsFirst = false;  // fills downwards, then across

    QV_RECORD(cell, spacing, columns, rows, align, padding, columnsFirst)
};

class GridLayout : public LayoutDriver {
public:
    GridLayout() : LayoutDriver(Role::LayoutGroup) {}

    const GridOptions& Options() const { return _options; }
    GridOptions& Edit();
    LayoutSizes Measure(Axis axis) const override;

    template <class Visitor>
    void VisitFields(Visitor&& visit) {
        _options.VisitFields(visit);
    }

protected:
    void Apply(Axis axis) override;

private:
    struct Shape {
        int columns;
        int rows;
    };
    Shape ShapeFor(int count) const;
    Vec2 ExtentOf(Shape shape) const;

    GridOptions _options;
};

// Gives its node the size that its content prefers.
class ContentFitter : public LayoutDriver {
public:
    ContentFitter() : LayoutDriver(Role::Fitter) {}

    bool Fits(Axis axis) const { return IsEnabled() && (axis == Axis::Horizontal ? _width : _height); }
    void SetFits(Axis axis, bool fits);

    QV_RECORD(_width, _height)

protected:
    void Apply(Axis axis) override;

private:
    bool _width = false;
    bool _height = false;
};

QV_ENUM(AspectMode, FitInParent, CoverParent, WidthControlsHeight, HeightControlsWidth);

// Keeps its node at a ratio of width to height.
class AspectFitter : public LayoutDriver {
public:
    AspectFitter() : LayoutDriver(Role::Fitter) {}

    float Ratio() const { return _ratio; }
    void SetRatio(float ratio);
    void SetMode(AspectMode mode);

    QV_RECORD(_ratio, _mode)

protected:
    void Apply(Axis axis) override;

private:
    float _ratio = 1;
    AspectMode _mode = AspectMode::FitInParent;
};

}  // namespace qv
