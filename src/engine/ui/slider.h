// A value in a range, shown from left to right by a fill and a handle, which each move within their parent.
// As a mere progress bar it is made not interactable and without feedback, which is what Widget::Bar does.
#pragma once

#include "engine/ui/button.h"

namespace qv {

class Slider : public Selectable, public DragHandler {
public:
    float Value() const { return _value; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // The value as 0 … 1.
    float Fraction() const;
    float Min() const { return _min; }
    float Max() const { return _max; }
    // Notifies when the value has to move into the range.
    void SetRange(float min, float max);
    void SetWholeNumbers(bool whole);
    Event<float>& OnValueChanged() { return _onValueChanged; }

    // A fill with a filled Image gets its amount set; any other gets its anchors set.
    Node* Fill() const { return _fill.Get(); }
    Node* Handle() const { return _handle.Get(); }
    void SetParts(Ref<Node> fill, Ref<Node> handle = nullptr);

    void OnPointerDown(const PointerEvent& event) override;
    bool WantsDrag(Vec2 direction) const override;
    void OnDrag(const PointerEvent& event) override;

    QV_RECORD_EXTENDS(Selectable, _fill, _handle, _min, _max, _wholeNumbers, _value)

protected:
    void OnEnable() override;

private:
    Ref<Node> _fill;
    Ref<Node> _handle;
    float _min = 0;
    float _max = 1;
    bool _wholeNumbers = false;
    float _value = 0;
    Event<float> _onValueChanged;
};

}  // namespace qv
