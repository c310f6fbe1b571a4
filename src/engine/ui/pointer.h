// What a component implements to hear the pointer. An event starts at the topmost graphic that catches taps and climbs
// to the first node with a handler of its kind; every enabled handler on that node hears it.
#pragma once

#include "base/geometry.h"

namespace qv {

// In screen pixels.
struct PointerEvent {
    Vec2 position = {};
    Vec2 pressPosition = {};
    Vec2 delta = {};  // since the last event; for the wheel, its notches
};

// The release goes to whoever got the press, also when a scroll view takes the pointer over.
class PressHandler {
public:
    virtual void OnPointerDown(const PointerEvent& event) {}
    virtual void OnPointerUp(const PointerEvent& event) {}

protected:
    ~PressHandler() = default;
};

// A press and release on the same node, with no drag taken by another in between.
class ClickHandler {
public:
    virtual void OnPointerClick(const PointerEvent& event) = 0;

protected:
    ~ClickHandler() = default;
};

// Heard by the node under the pointer and by all its ancestors.
class HoverHandler {
public:
    virtual void OnPointerEnter(const PointerEvent& event) {}
    virtual void OnPointerExit(const PointerEvent& event) {}

protected:
    ~HoverHandler() = default;
};

class DragHandler {
public:
    // False leaves a drag that starts in this direction to a handler further up, if one wants it.
    virtual bool WantsDrag(Vec2 direction) const { return true; }
    // The pointer went down on or below the node.
    virtual void OnPotentialDrag() {}
    virtual void OnBeginDrag(const PointerEvent& event) {}
    virtual void OnDrag(const PointerEvent& event) = 0;
    virtual void OnEndDrag(const PointerEvent& event) {}

protected:
    ~DragHandler() = default;
};

class WheelHandler {
public:
    virtual void OnWheel(const PointerEvent& event) = 0;

protected:
    ~WheelHandler() = default;
};

}  // namespace qv
