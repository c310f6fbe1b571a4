/*
 * Measures and places the children of line and grid groups, one axis per call. Measure works out
 * the group's own sizes from its children; Apply takes the size the group now has and writes each
 * child's place and length through SetSpan. Both start from PlacedChildren, so they count the same
 * children. A grid that fits its columns to its width needs that width settled before its height
 * is measured, because ShapeFor reads it for either axis.
 */
#include <algorithm>

#include "base/collections.h"
#include "base/math.h"
#include "engine/ui/layout.h"

// Distances here run from the group's left or top edge, in reading order.
namespace qv {
namespace {

// Skipped children take up neither room nor a gap. A LayoutElement that is itself disabled cannot
// take its child out.
std::vector<Node*> PlacedChildren(const Node& node) {
    std::vector<Node*> placed;
    for (Node* child : node.ChildList()) {
        const LayoutElement* element = child->GetComponent<LayoutElement>();
        if (child->IsActive() && !(element && element->IsEnabled() && element->IsIgnored())) placed.push_back(child);
    }
    return placed;
}

// The share of the spare room that goes before the content. Anchors count y upwards while
// distances here count down, hence the flip.
float Leaning(Align align, Axis axis) { return axis == Axis::Horizontal ? AnchorOf(align).x : 1 - AnchorOf(align).y; }

// Where content of that length starts in a group.
float StartOf(const Node& group, Axis axis, Align align, Insets padding, float length) {
    // Negative when the content is too long, which then sticks out by the same shares: centred
    // content 40 too long starts 20 before the padding's edge.
    const float spare = Along(group.Size() - padding.Total(), axis) - length;
    return (axis == Axis::Horizontal ? padding.left : padding.top) + spare * Leaning(align, axis);
}

void SetSpan(Node& child, Axis axis, float start, float length) {
    // Pinned to the parent's top-left corner, so y runs negative going down: start 10, length 40
    // and a pivot of 0.5 give -10 - 20 = -30.
    child.SetAnchor({0, 1});
    child.SetSizeDelta(WithAlong(child.SizeDelta(), axis, length));
    const Vec2 pivot = child.Pivot();
    const float position = axis == Axis::Horizontal ? start + length * pivot.x : -start - length * (1 - pivot.y);
    child.SetPosition(WithAlong(child.Position(), axis, position));
}

bool Controls(const LineOptions& options, Axis axis) {
    return axis == Axis::Horizontal ? options.controlWidth : options.controlHeight;
}

int DivideUp(int count, int by) { return (count + by - 1) / by; }

}  // namespace

LineOptions& LineLayout::Edit() {
    // Marked before the caller writes, so call this anew for each change: a later write through a
    // kept reference marks nothing.
    MarkLayoutDirty();
    return _options;
}

LayoutSizes LineLayout::SizesOfChild(const Node& child, Axis axis) const {
    const float own = Along(child.SizeDelta(), axis);
    // A length the group does not control is rigid: the child's own size is both minimum and
    // preferred.
    LayoutSizes sizes = Controls(_options, axis) ? Layout::SizesOf(child, axis) : LayoutSizes{own, own, 0};
    // A child that fits itself has not done so yet when its group measures it.
    if (const auto* fitter = child.GetComponent<ContentFitter>(); fitter && fitter->Fits(axis)) {
        sizes.min = sizes.preferred = Layout::SizesOf(child, axis).preferred;
    }
    if (axis == Axis::Horizontal ? _options.expandWidth : _options.expandHeight) {
        sizes.flexible = std::max(sizes.flexible, 1.0f);
    }
    return sizes;
}

LayoutSizes LineLayout::Measure(Axis axis) const {
    const std::vector<Node*> children = PlacedChildren(GetNode());
    const bool along = axis == _direction;
    // Along the line the parts add up; across it the largest child decides.
    const auto add = [along](float& total, float part) { total = along ? total + part : std::max(total, part); };
    LayoutSizes total{0, 0, 0};
    for (const Node* child : children) {
        const LayoutSizes sizes = SizesOfChild(*child, axis);
        add(total.min, sizes.min);
        add(total.preferred, sizes.preferred);
        add(total.flexible, sizes.flexible);
    }
    const float gaps = along ? _options.spacing * std::max(0, Count(children) - 1) : 0;
    const float fixed = gaps + Along(_options.padding.Total(), axis);
    return {total.min + fixed, total.preferred + fixed, total.flexible};
}

void LineLayout::Place(Node& child, Axis axis, float start, float room, float own) const {
    // An uncontrolled child keeps its own length and is aligned within the room it was given.
    const float length = Controls(_options, axis) ? room : own;
    SetSpan(child, axis, start + (room - length) * Leaning(_options.align, axis), length);
}

void LineLayout::Apply(Axis axis) {
    const Node& node = GetNode();
    std::vector<Node*> children = PlacedChildren(node);
    const float size = Along(node.Size(), axis);
    const float padding = Along(_options.padding.Total(), axis);
    const auto startOf = [&](float length) { return StartOf(node, axis, _options.align, _options.padding, length); };

    if (axis != _direction) {
        for (Node* child : children) {
            const LayoutSizes sizes = SizesOfChild(*child, axis);
            // With 200 across and 20 of padding, a child that prefers 100 gets 100, or the full
            // 180 if it is flexible. It gets its minimum even where that runs into the padding.
            const float room = Clamp(size - padding, sizes.min, sizes.flexible > 0 ? size : sizes.preferred);
            Place(*child, axis, startOf(room), room, sizes.preferred);
        }
        return;
    }

    if (_options.reverse) std::reverse(children.begin(), children.end());
    const LayoutSizes total = Measure(axis);
    const float spare = std::max(0.0f, size - total.preferred);
    const float perWeight = total.flexible > 0 ? spare / total.flexible : 0;
    // How far the children get from minimum to preferred. Both totals hold the same gaps and
    // padding, so these cancel out: totals of 100 and 200 in a size of 150 give 0.5, and a child
    // of 40 to 80 gets 60.
    const float growth = InverseLerp(total.min, total.preferred, size);
    // Flexible children use up the spare room, so the content then fills the group; otherwise the
    // spare stays outside it and the alignment divides it.
    float position = startOf(size - padding - (total.flexible > 0 ? 0 : spare));
    for (Node* child : children) {
        const LayoutSizes sizes = SizesOfChild(*child, axis);
        const float room = Lerp(sizes.min, sizes.preferred, growth) + sizes.flexible * perWeight;
        Place(*child, axis, position, room, sizes.preferred);
        // Steps by the room, not by the child's length, so that a smaller uncontrolled child does
        // not pull the next one closer.
        position += room + _options.spacing;
    }
}

GridOptions& GridLayout::Edit() {
    MarkLayoutDirty();
    return _options;
}

GridLayout::Shape GridLayout::ShapeFor(int count) const {
    if (count == 0) return {0, 0};
    // A column count wins over a row count; rows decide only when no columns are set.
    if (_options.columns <= 0 && _options.rows > 0) {
        return {DivideUp(count, _options.rows), std::min(count, _options.rows)};
    }
    // The last column has no gap after it, so one is added before dividing: 320 wide with cells of
    // 100 and gaps of 10 gives 330 / 110 = 3. The small extra keeps rounding from losing a column
    // that just fits.
    const float room = GetNode().Size().x - _options.padding.Total().x + _options.spacing.x + 0.001f;
    const int fitting = FloorToInt(room / (_options.cell.x + _options.spacing.x));
    const int columns = Clamp(_options.columns > 0 ? _options.columns : fitting, 1, count);
    return {columns, DivideUp(count, columns)};
}

Vec2 GridLayout::ExtentOf(Shape shape) const {
    // Without cells, the formula below would come out as minus one gap.
    if (shape.columns == 0) return {};
    return (_options.cell + _options.spacing) * Vec2{shape.columns, shape.rows} - _options.spacing;
}

LayoutSizes GridLayout::Measure(Axis axis) const {
    const float length = Along(ExtentOf(ShapeFor(Count(PlacedChildren(GetNode())))) + _options.padding.Total(), axis);
    const bool reflows = axis == Axis::Horizontal && _options.columns <= 0 && _options.rows <= 0;
    // A grid free to reflow can shrink to a single column; an empty one needs just its padding.
    return {reflows ? std::min(length, _options.cell.x + _options.padding.Total().x) : length, length, 0};
}

void GridLayout::Apply(Axis axis) {
    const std::vector<Node*> children = PlacedChildren(GetNode());
    const int count = Count(children);
    const Shape shape = ShapeFor(count);
    const float start = StartOf(GetNode(), axis, _options.align, _options.padding, Along(ExtentOf(shape), axis));
    for (int i = 0; i < count; ++i) {
        // Whole-number division on purpose. Of five children in three columns and two rows, the
        // last goes to column 1, row 1, or with columnsFirst to column 2, row 0.
        const Vec2 cell =
            _options.columnsFirst ? Vec2{i / shape.rows, i % shape.rows} : Vec2{i % shape.columns, i / shape.columns};
        const float offset = Along(cell * (_options.cell + _options.spacing), axis);
        SetSpan(*children[i], axis, start + offset, Along(_options.cell, axis));
    }
}

}  // namespace qv
