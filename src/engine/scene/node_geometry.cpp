/*
 * Works out a node's size and transforms lazily from its anchors, pivot, offsets, rotation and
 * scale. Setters mark the node and its descendants stale and notify only on a real change; getters
 * then recompute through ResolveGeometry, parents first.
 */
#include "engine/scene/node.h"

namespace qv {

void Node::SetAnchors(Vec2 min, Vec2 max) {
    if (min == _anchorMin && max == _anchorMax) return;
    _anchorMin = min;
    _anchorMax = max;
    Moved(NodeChange::Placement);
}

void Node::SetPivot(Vec2 pivot) {
    if (std::exchange(_pivot, pivot) != pivot) Moved(NodeChange::Placement);
}

void Node::SetPosition(Vec2 position) {
    if (std::exchange(_position, position) != position) Moved(NodeChange::Transform);
}

void Node::SetSizeDelta(Vec2 sizeDelta) {
    if (std::exchange(_sizeDelta, sizeDelta) != sizeDelta) Moved(NodeChange::Placement);
}

void Node::SetOffsets(Vec2 min, Vec2 max) {
    SetSizeDelta(max - min);
    // Needs the size just set: corners (10, 10) and (50, 30) with a centred pivot give a delta of
    // (40, 20) and a position of (30, 20).
    SetPosition(min + _sizeDelta * _pivot);
}

void Node::SetRotation(float degrees) {
    if (std::exchange(_rotation, degrees) != degrees) Moved(NodeChange::Transform);
}

void Node::SetScale(Vec2 scale) {
    if (std::exchange(_scale, scale) != scale) Moved(NodeChange::Transform);
}

Vec2 Node::Size() const {
    ResolveGeometry();
    return _size;
}

void Node::SetSize(Vec2 size) { SetSizeDelta(_parent ? size - _parent->Size() * (_anchorMax - _anchorMin) : size); }

Rect Node::LocalRect() const {
    ResolveGeometry();
    return {-_size.x * _pivot.x, -_size.y * _pivot.y, _size.x, _size.y};
}

Vec2 Node::LocalPosition() const {
    ResolveGeometry();
    return _localPosition;
}

// The two positions differ by an offset that does not depend on _position, so the same shift
// applies to both.
void Node::SetLocalPosition(Vec2 position) { SetPosition(_position + (position - LocalPosition())); }

const Transform2D& Node::WorldTransform() const {
    ResolveGeometry();
    return _world;
}

void Node::SetWorldPosition(Vec2 position) { SetLocalPosition(_parent ? _parent->WorldToLocal(position) : position); }

void Node::Moved(NodeChange change) {
    InvalidateGeometry();
    Notify(change);
}

void Node::InvalidateGeometry() {
    if (_geometryStale) return;
    _geometryStale = true;
    for (Node* child : _children) child->InvalidateGeometry();
}

void Node::ResolveGeometry() const {
    if (!_geometryStale) return;
    _geometryStale = false;
    const Rect outer = _parent ? _parent->LocalRect() : Rect{};
    const Vec2 span = outer.Size() * (_anchorMax - _anchorMin);
    // Anchors from 0 to 1 in a parent 100 wide give a span of 100, so a delta of -20 leaves 80.
    _size = span + _sizeDelta;
    _localPosition = outer.Min() + outer.Size() * _anchorMin + span * _pivot + _position;
    _world = Transform2D::From(_localPosition, _rotation, _scale);
    // LocalRect above has already resolved the parent, so its _world can be read directly.
    if (_parent) _world = _parent->_world * _world;
}

}  // namespace qv
