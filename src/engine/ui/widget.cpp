/*
 * Implements the handle's basics, tree and placement calls, which forward to the node it refers
 * to. Most calls return a widget for the same node, so they chain, while those that add or look up
 * a node return a widget for that one. The named places, boxes and strips all reduce to a choice
 * of anchors, followed by the pivot, size and position setters or by offsets.
 */
#include "engine/ui/widget.h"

#include "engine/scene_file/templates.h"
#include "engine/ui/canvas.h"

namespace qv {

Widget::Widget() = default;
Widget::Widget(std::nullptr_t) {}
Widget::Widget(Node& node) : _node(node) {}
Widget::Widget(Node* node) : _node(node) {}
Widget::Widget(const Component& component) : Widget(&component) {}
// A component that is no longer alive gives a false widget; its node is asked for only after that
// check.
Widget::Widget(const Component* component)
    : _node(component && component->IsAlive() ? &component->GetNode() : nullptr) {}
// Copies the handle, not the node: both widgets then act on the same one. AddCopyOf is the call
// that duplicates a subtree.
Widget::Widget(const Widget&) = default;
Widget& Widget::operator=(const Widget&) = default;
Widget::~Widget() = default;

Widget Widget::Overlay(std::string name, int sortingOrder) {
    return Widget(Node::Create(std::move(name))).Canvas(sortingOrder);
}

Widget::operator bool() const { return static_cast<bool>(_node); }
bool Widget::operator==(const Widget& other) const { return _node == other._node; }
// Dereferencing the Ref first makes a widget whose node is gone throw here, where Get returns null
// instead.
Node* Widget::operator->() const { return &*_node; }
Node& Widget::operator*() const { return *_node; }
Node* Widget::Get() const { return _node.Get(); }
Owner Widget::AsOwner() const { return _node.AsOwner(); }

Widget Widget::Add(std::string_view name) const { return _node->AddChild(std::string(name)); }

Widget Widget::Ensure(std::string_view name) const {
    const Widget existing = Find(name);
    // On a false widget Find gives a false result, so this goes on to Add, which throws.
    return existing ? existing : Add(name);
}

// Taking the parent through the dereference makes a false widget throw before anything is
// instantiated, rather than pass a null parent.
Widget Widget::AddTemplate(std::string_view key) const { return Templates::Instantiate(key, &*_node); }
Widget Widget::AddCopyOf(const Widget& original) const { return Templates::Clone(*original, &*_node); }
Widget Widget::Find(std::string_view path) const { return _node ? _node->Find(path) : nullptr; }
Widget Widget::operator[](std::string_view path) const { return _node->At(path); }
Widget Widget::Parent() const { return _node->Parent(); }

Widget Widget::RootCanvas() const {
    // The qualification is needed because inside this class plain Canvas names the member
    // function.
    const Widget canvas = qv::Canvas::RootOf(*_node);
    return canvas ? canvas : *this;
}

Widget Widget::Named(std::string_view name) const {
    _node->SetName(std::string(name));
    return *this;
}

Widget Widget::ToFront() const {
    _node->SetAsLastSibling();
    return *this;
}

Widget Widget::ToBack() const {
    _node->SetAsFirstSibling();
    return *this;
}

Widget Widget::Active(bool active) const {
    // The callbacks that this sets off may overwrite the variable it is called on.
    const Widget self = *this;
    if (self) self->SetActive(active);
    return self;
}

Widget Widget::Hidden() const { return Active(false); }

void Widget::Destroy() const {
    if (_node) _node->Destroy();
}

Widget Widget::Place(Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivot) const {
    _node->SetAnchor(anchor);
    return Pivot(pivot).Size(size).Position(position);
}

Widget Widget::Pinned(Align place, Vec2 size, Vec2 position) const {
    // The same fraction serves as anchor and pivot, so a corner or edge of the node is measured
    // from the same one of the parent. BottomRight at {-10, 10} uses {1, 0} for both and leaves a
    // gap of 10 to the right and below.
    return Place(AnchorOf(place), size, position, AnchorOf(place));
}

Widget Widget::Centered(Vec2 size, Vec2 position) const { return Pinned(Align::Center, size, position); }
Widget Widget::Top(Vec2 size, Vec2 position) const { return Pinned(Align::Top, size, position); }
Widget Widget::Bottom(Vec2 size, Vec2 position) const { return Pinned(Align::Bottom, size, position); }
Widget Widget::Left(Vec2 size, Vec2 position) const { return Pinned(Align::Left, size, position); }
Widget Widget::Right(Vec2 size, Vec2 position) const { return Pinned(Align::Right, size, position); }
Widget Widget::TopLeft(Vec2 size, Vec2 position) const { return Pinned(Align::TopLeft, size, position); }
Widget Widget::TopRight(Vec2 size, Vec2 position) const { return Pinned(Align::TopRight, size, position); }
Widget Widget::BottomLeft(Vec2 size, Vec2 position) const { return Pinned(Align::BottomLeft, size, position); }
Widget Widget::BottomRight(Vec2 size, Vec2 position) const { return Pinned(Align::BottomRight, size, position); }
// The downward y is negated because node positions go up. Box(30, 40, 200, 100) sits at {30, -40}
// and covers 40 to 140 below the parent's top.
Widget Widget::Box(float x, float y, float width, float height) const { return TopLeft({width, height}, {x, -y}); }
Widget Widget::Stretch(Insets insets) const { return Anchors({0, 0}, {1, 1}, insets); }

Widget Widget::Anchors(Vec2 min, Vec2 max, Insets insets) const {
    _node->SetAnchors(min, max);
    // Insets point inwards but offsets follow the axes, so right and top change sign. Insets of
    // {20, 8} become the offsets {20, 8} and {-20, -8}.
    return Offsets({insets.left, insets.bottom}, {-insets.right, -insets.top});
}

// Stretches the anchors over the whole parent along `length` and keeps them together across it.
// `place` must be central along `length`, as it is for the five callers, or the inset would not be
// equal at both ends.
Widget Widget::Strip(Axis length, Align place, float thickness, float offset, float inset) const {
    const Vec2 anchor = AnchorOf(place);
    _node->SetAnchors(WithAlong(anchor, length, 0), WithAlong(anchor, length, 1));
    return Pivot(anchor)
        .Size(WithAlong({thickness, thickness}, length, -2 * inset))
        .Position(WithAlong({offset, offset}, length, 0));
}

Widget Widget::AlongTop(float height, float y, float inset) const {
    // With y up, a negative `y` moves the strip down from the top edge; for AlongBottom a positive
    // one lifts it.
    return Strip(Axis::Horizontal, Align::Top, height, y, inset);
}

Widget Widget::AlongMiddle(float height, float y, float inset) const {
    return Strip(Axis::Horizontal, Align::Center, height, y, inset);
}

Widget Widget::AlongBottom(float height, float y, float inset) const {
    return Strip(Axis::Horizontal, Align::Bottom, height, y, inset);
}

Widget Widget::AlongLeft(float width, float x, float inset) const {
    return Strip(Axis::Vertical, Align::Left, width, x, inset);
}

Widget Widget::AlongRight(float width, float x, float inset) const {
    return Strip(Axis::Vertical, Align::Right, width, x, inset);
}

Widget Widget::Pivot(Vec2 pivot) const {
    _node->SetPivot(pivot);
    return *this;
}

Widget Widget::Position(Vec2 position) const {
    _node->SetPosition(position);
    return *this;
}

// This is the node's real size only while its anchors coincide; between stretched anchors it is
// the difference from their span.
Widget Widget::Size(Vec2 sizeDelta) const {
    _node->SetSizeDelta(sizeDelta);
    return *this;
}

Widget Widget::Offsets(Vec2 min, Vec2 max) const {
    _node->SetOffsets(min, max);
    return *this;
}

Widget Widget::Rotation(float degrees) const {
    _node->SetRotation(degrees);
    return *this;
}

Widget Widget::Scale(float scale) const { return Scale({scale, scale}); }

Widget Widget::Scale(Vec2 scale) const {
    _node->SetScale(scale);
    return *this;
}

Widget Widget::PlaceLike(const Widget& other) const {
    // The values are copied as they stand, relative to the parent, so under a parent of another
    // size the two nodes may not match on screen. If `other` is gone, this throws before the node
    // is changed.
    _node->SetAnchors(other->AnchorMin(), other->AnchorMax());
    Pivot(other->Pivot()).Size(other->SizeDelta()).Position(other->Position());
    return Rotation(other->Rotation()).Scale(other->Scale());
}

}  // namespace qv
