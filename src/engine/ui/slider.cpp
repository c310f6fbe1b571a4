/*
 * Keeps a value within its range and moves the fill and the handle to match. Each change goes
 * through SetValueWithoutNotify, which does both; SetValue adds the event.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "base/math.h"
#include "engine/ui/image.h"

namespace qv {

float Slider::Fraction() const { return InverseLerp(_min, _max, _value); }

void Slider::SetValue(float value) {
    const float before = _value;
    SetValueWithoutNotify(value);
    // Compares what was stored, so a request that clamps or rounds back to the old value stays
    // silent.
    if (const float after = _value; after != before) _onValueChanged.Raise(after);
}

void Slider::SetValueWithoutNotify(float value) {
    // NaN would slip through comparisons with the limits, so it becomes the minimum.
    _value = std::isnan(value) ? _min : Clamp(value, _min, _max);
    if (_wholeNumbers) _value = static_cast<float>(RoundToInt(_value));

    if (_handle) _handle->SetAnchors({Fraction(), _handle->AnchorMin().y}, {Fraction(), _handle->AnchorMax().y});
    if (!_fill) return;
    Image* image = _fill->GetComponent<Image>();
    // A filled image is cut by its amount, so its anchors stay as they are.
    if (image && image->Type() == ImageType::Filled) return image->SetFillAmount(Fraction());
    _fill->SetAnchors({0, _fill->AnchorMin().y}, {Fraction(), _fill->AnchorMax().y});
}

void Slider::SetRange(float min, float max) {
    _min = min;
    _max = max;
    SetValue(_value);
}

void Slider::SetWholeNumbers(bool whole) {
    _wholeNumbers = whole;
    SetValue(_value);
}

void Slider::SetParts(Ref<Node> fill, Ref<Node> handle) {
    _fill = fill;
    _handle = handle;
    SetValueWithoutNotify(_value);
}

void Slider::OnEnable() { SetValueWithoutNotify(_value); }

void Slider::OnPointerDown(const PointerEvent& event) {
    Selectable::OnPointerDown(event);
    // A press alone already moves the value to the pointer.
    OnDrag(event);
}

bool Slider::WantsDrag(Vec2) const { return IsUsable(); }

void Slider::OnDrag(const PointerEvent& event) {
    if (!IsUsable()) return;
    const Node* part = _handle ? _handle.Get() : _fill.Get();
    // Measured in the parent the part moves within. On a track from -100 to 100 with a range of 0
    // to 10, a pointer at 40 gives 0.7, so 7.
    const Node& track = part && part->Parent() ? *part->Parent() : GetNode();
    const Rect rect = track.LocalRect();
    SetValue(Lerp(_min, _max, InverseLerp(rect.Left(), rect.Right(), track.WorldToLocal(event.position).x)));
}

}  // namespace qv
