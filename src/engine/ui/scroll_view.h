// Moves a content node within a viewport, by drag and wheel. It does not clip: the viewport carries a mask for that.
#pragma once

#include "engine/ui/pointer.h"
#include "engine/ui/ui_types.h"

namespace qv {

struct ScrollOptions {
    Axis axis = Axis::Vertical;
    bool elastic = true;      // false stops hard at the ends
    float elasticity = 0.1f;  // about the seconds it takes to spring back
    bool inertia = true;
    float deceleration = 0.135f;  // the share of the speed left after a second
    float sensitivity = 30;       // a notch of the wheel moves three times this many units

    QV_RECORD(axis, elastic, elasticity, inertia, deceleration, sensitivity)
};

class ScrollView : public Component, public DragHandler, public WheelHandler {
public:
    Node* Content() const { return _content.Get(); }
    void SetContent(Ref<Node> content) { _content = content; }
    // The view's own node unless set.
    Node& Viewport() const;
    void SetViewport(Ref<Node> viewport) { _viewport = viewport; }
    const ScrollOptions& Options() const { return _options; }
    ScrollOptions& Edit() { return _options; }

    // 0 is the left or the bottom end; 1 the right or the top. Setting lays out first, and stops the movement.
    float NormalizedPosition() const;
    void SetNormalizedPosition(float position);
    // The top or the left; the bottom or the right.
    void ScrollToStart();
    void ScrollToEnd();
    // Puts a descendant's centre at a fraction of the viewport, from its top or left, as far as the content allows.
    void ScrollTo(const Node& target, float fraction = 0.5f);

    float Velocity() const { return _velocity; }
    void StopMovement() { _velocity = 0; }
    bool IsDragging() const { return _dragging; }
    // Once in each frame in which the content has moved.
    Event<>& OnScrolled() { return _onScrolled; }

    void OnPotentialDrag() override { StopMovement(); }
    bool WantsDrag(Vec2 direction) const override;
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    void OnWheel(const PointerEvent& event) override;

    template <class Visitor>
    void VisitFields(Visitor&& visit) {
        visit("content, viewport", _content, _viewport);
        _options.VisitFields(visit);
    }

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    // The content's positions, along the axis, at which it shows its two ends.
    struct Travel {
        float lowest;
        float highest;
    };
    Travel CurrentTravel() const;
    float Offset() const;
    void SetOffset(float offset);
    float PointerOffset(Vec2 screenPoint) const;
    void Coast(float seconds);

    Ref<Node> _content;
    Ref<Node> _viewport;
    ScrollOptions _options;
    Event<> _onScrolled;
    float _velocity = 0;
    float _lastOffset = 0;
    float _grab = 0;
    bool _dragging = false;
};

}  // namespace qv
