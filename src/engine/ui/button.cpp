/*
 * Tracks the pointer over a control, turns that into a tint for its target graphic, and runs a
 * button's actions on a click. Pointer events only note the state and the start of a fade;
 * CurrentTint works out the colour whenever ShowTint asks. A player's click must pass IsUsable,
 * then raises AnyClicked, runs the named action and last the run-time handlers.
 */
#include "engine/ui/button.h"

#include "base/log.h"
#include "base/time.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace qv {

bool Selectable::IsUsable() const {
    return _interactable && IsActiveAndEnabled() && !IsBeingDestroyed() && CanvasGroup::Above(&GetNode()).interactable;
}

void Selectable::SetTarget(Ref<Graphic> target) {
    // The old graphic gets its plain look back, since ShowTint no longer reaches it.
    if (_target) _target->SetStateTint(kWhite);
    _target = target;
}

void Selectable::EnsureTarget() {
    if (!_target) _target = GetNode().GetComponent<Graphic>();
    if (!_target) {
        _target = GetNode().AddComponent<Image>();
        _target->SetColor(kClear);
    }
    _target->SetCatchesTaps(true);
}

// The fade is worked out when it is drawn, so that an idle control costs no update. A locked group does not grey its
// controls: screens lock themselves while they fade.
Color Selectable::CurrentTint() const {
    if (!_feedback) return kWhite;
    if (!_interactable) return _tints.disabled;
    // Pressed shows only while hovered: sliding off a held control shows normal, sliding back
    // shows pressed again.
    const Color goal = !_hovered ? _tints.normal : _pressed ? _tints.pressed : _tints.highlighted;
    if (!_fadeStart || _tints.fadeSeconds <= 0) return goal;
    return Lerp(_fadeFrom, goal, (Time::UnscaledNow() - *_fadeStart) / _tints.fadeSeconds);
}

void Selectable::ShowTint() {
    if (_target) _target->SetStateTint(CurrentTint());
}

void Selectable::SetPointerState(bool hovered, bool pressed) {
    // Must come before the flags change: it takes the colour of this moment, so a fade cut short
    // goes on without a jump.
    _fadeFrom = CurrentTint();
    _fadeStart = Time::UnscaledNow();
    _hovered = hovered;
    _pressed = pressed;
}

void Selectable::OnPointerDown(const PointerEvent&) { SetPointerState(true, IsUsable()); }
void Selectable::OnPointerUp(const PointerEvent&) { SetPointerState(_hovered, false); }
void Selectable::OnPointerEnter(const PointerEvent&) { SetPointerState(true, _pressed); }
void Selectable::OnPointerExit(const PointerEvent&) { SetPointerState(false, _pressed); }

void Selectable::OnDisable() {
    _hovered = _pressed = false;
    _fadeStart.reset();
    if (_target) _target->SetStateTint(kWhite);
}

void Button::SetHandler(Owner owner, Action handler) {
    _onClick.Clear();
    // An empty handler just leaves the event cleared.
    if (handler) _onClick.Subscribe(owner, std::move(handler));
}

void Button::Click() {
    if (_action.target) RunGuarded(ComponentType::ActionOf(*_action.target, _action.name));
    _onClick.Raise();
}

Event<Button&>& Button::AnyClicked() {
    static auto& event = *new Event<Button&>;
    return event;
}

void Button::OnPointerClick(const PointerEvent&) {
    if (!IsUsable()) return;
    AnyClicked().Raise(*this);
    Click();
}

}  // namespace qv
