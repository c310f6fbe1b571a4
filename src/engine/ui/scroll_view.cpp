/*
 * Keeps the content's position along one axis within the limits that CurrentTravel works out
 * afresh from the present rectangles. A drag sets the position straight from the pointer, while
 * LateUpdate measures the speed; after the release Coast carries on from that speed. LateUpdate
 * also compares the position with the last frame's, so OnScrolled tells of a move whatever caused
 * it.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "base/time.h"
#include "engine/ui/layout.h"

namespace qv {
namespace {

constexpr float kUnitsPerSensitivity = 3;
constexpr float kRestingSpeed = 1;
constexpr float kRestingDistance = 0.05f;

// Goes up through the tree, not through the screen, so that it also works while a popup is scaled to nothing.
Rect BoundsIn(const Node& node, const Node& ancestor) {
    Transform2D transform;
    // Each parent's transform is applied on the left, outside those below it; the ancestor's own
    // is left out, which gives bounds in its units.
    for (const Node* step = &node; step && step != &ancestor; step = step->Parent()) {
        transform = Transform2D::From(step->LocalPosition(), step->Rotation(), step->Scale()) * transform;
    }
    return transform.Bounds(node.LocalRect());
}

// The further it is pulled beyond its end, the less the content follows.
float Resisted(float overshoot, float viewLength) {
    // In a view of 400, a pull of 100 moves the content about 48 and one of 400 about 142; it
    // never gets a full view length away.
    return std::copysign((1 - 1 / (std::abs(overshoot) * 0.55f / viewLength + 1)) * viewLength, overshoot);
}

}  // namespace

Node& ScrollView::Viewport() const { return _viewport ? *_viewport : GetNode(); }
float ScrollView::Offset() const { return Along(_content->Position(), _options.axis); }
void ScrollView::SetOffset(float offset) {
    _content->SetPosition(WithAlong(_content->Position(), _options.axis, offset));
}
float ScrollView::PointerOffset(Vec2 screenPoint) const {
    return Along(Viewport().WorldToLocal(screenPoint), _options.axis);
}

// Content shorter than the view rests where its pivot says.
ScrollView::Travel ScrollView::CurrentTravel() const {
    const Axis axis = _options.axis;
    const Rect view = Viewport().LocalRect();
    const Rect content = BoundsIn(*_content, Viewport());
    const float excess = Along(content.Size() - view.Size(), axis);
    // The offset at which the left or bottom edges meet. Going lower by the excess makes the
    // opposite edges meet: content of 1000 in a view of 400 travels 600.
    const float highest = Offset() + Along(view.Min() - content.Min(), axis);
    if (excess > 0) return {highest - excess, highest};
    // The excess is zero or negative here: a pivot of 0 rests at the left or bottom edge, 1 at the
    // right or top.
    const float rest = highest - excess * Along(_content->Pivot(), axis);
    return {rest, rest};
}

float ScrollView::NormalizedPosition() const {
    if (!_content) return 0;
    const auto [lowest, highest] = CurrentTravel();
    // Runs against the offset, as the highest offset shows the left or bottom end. Content that
    // cannot scroll reports 0.
    return highest > lowest ? (highest - Offset()) / (highest - lowest) : 0;
}

void ScrollView::SetNormalizedPosition(float position) {
    if (!_content) return;
    Layout::Update();
    const auto [lowest, highest] = CurrentTravel();
    SetOffset(Lerp(highest, lowest, position));
    StopMovement();
}

void ScrollView::ScrollToStart() { SetNormalizedPosition(_options.axis == Axis::Vertical ? 1 : 0); }
void ScrollView::ScrollToEnd() { SetNormalizedPosition(_options.axis == Axis::Vertical ? 0 : 1); }

void ScrollView::ScrollTo(const Node& target, float fraction) {
    if (!_content) return;
    Layout::Update();
    const Rect view = Viewport().LocalRect();
    // Both coordinates are filled in, y counted from the top, and only the one along the axis is
    // used.
    const Vec2 goal = view.Min() + view.Size() * Vec2{fraction, 1 - fraction};
    const auto [lowest, highest] = CurrentTravel();
    SetOffset(Clamp(Offset() + Along(goal - BoundsIn(target, Viewport()).Center(), _options.axis), lowest, highest));
    StopMovement();
}

bool ScrollView::WantsDrag(Vec2 direction) const {
    // An exact diagonal counts as vertical.
    return (std::abs(direction.x) > std::abs(direction.y)) == (_options.axis == Axis::Horizontal);
}

void ScrollView::OnBeginDrag(const PointerEvent& event) {
    if (!_content) return;
    _dragging = true;
    // Taken from where the press began, so the content also makes up the distance the pointer
    // covered before the drag was recognised.
    _grab = Offset() - PointerOffset(event.pressPosition);
}

void ScrollView::OnDrag(const PointerEvent& event) {
    if (!_dragging || !_content) return;
    const float wanted = _grab + PointerOffset(event.position);
    const auto [lowest, highest] = CurrentTravel();
    // The resistance works on the whole overshoot from the grab, not on each step, so pulling back
    // retraces the same path.
    const float within = Clamp(wanted, lowest, highest);
    const float viewLength = std::max(1.0f, Along(Viewport().Size(), _options.axis));
    SetOffset(within + (_options.elastic ? Resisted(wanted - within, viewLength) : 0));
}

// The velocity stays, for Coast to use.
void ScrollView::OnEndDrag(const PointerEvent&) { _dragging = false; }

void ScrollView::OnWheel(const PointerEvent& event) {
    if (!_content) return;
    const float notches = _options.axis == Axis::Vertical ? -event.delta.y : event.delta.y - event.delta.x;
    const auto [lowest, highest] = CurrentTravel();
    SetOffset(Clamp(Offset() + notches * _options.sensitivity * kUnitsPerSensitivity, lowest, highest));
    StopMovement();
}

void ScrollView::OnDisable() {
    _dragging = false;
    StopMovement();
}

void ScrollView::Coast(float seconds) {
    const auto [lowest, highest] = CurrentTravel();
    const float edge = Clamp(Offset(), lowest, highest);
    const float beyond = Offset() - edge;
    // The spring's exact solution, so long frames do not make it swing out. With an elasticity of
    // 0.1 the stiffness is 20: 100 beyond the end and at rest, the content is about 41 beyond
    // after 0.1 seconds.
    if (_options.elastic && std::abs(beyond) > kRestingDistance) {
        // A critically damped spring.
        const float stiffness = 2 / std::max(_options.elasticity, 0.01f);
        const float decay = std::exp(-stiffness * seconds);
        const float push = (_velocity + stiffness * beyond) * seconds;
        _velocity = (_velocity - stiffness * push) * decay;
        return SetOffset(edge + (beyond + push) * decay);
    }
    // A power of the time, so that the slowdown does not depend on the frame rate.
    _velocity *= std::pow(_options.deceleration, seconds);
    // An overshoot that gets here is either tiny or not allowed; with the speed at zero, the
    // content lands on the edge itself.
    if (!_options.inertia || beyond != 0 || std::abs(_velocity) < kRestingSpeed) StopMovement();
    const float moved = edge + _velocity * seconds;
    const float allowed = _options.elastic ? moved : Clamp(moved, lowest, highest);
    if (allowed != moved) StopMovement();
    if (std::abs(allowed - Offset()) > 0.001f) SetOffset(allowed);
}

void ScrollView::LateUpdate() {
    const float seconds = Time::UnscaledDelta();
    if (!_content || seconds <= 0) return;
    Layout::Update();
    if (_dragging) {
        // Smoothed, so that one jerky frame does not decide the throw: at 60 frames a second, a
        // sixth of the way to the measured speed.
        _velocity = Lerp(_velocity, (Offset() - _lastOffset) / seconds, seconds * 10);
    } else {
        Coast(seconds);
    }
    if (std::exchange(_lastOffset, Offset()) != Offset()) _onScrolled.Raise();
}

}  // namespace qv
