// Buttons, and what they share with the other controls.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/pointer.h"

namespace qv {

// What a control multiplies its target graphic by.
struct ButtonTints {
    Color normal = kWhite;
    Color highlighted = {0.96f, 0.96f, 0.96f, 1};
    Color pressed = {0.78f, 0.78f, 0.78f, 1};
    Color disabled = {0.78f, 0.78f, 0.78f, 0.5f};
    float fadeSeconds = 0.1f;

    QV_RECORD(normal, highlighted, pressed, disabled, fadeSeconds)
};

// A control is reached through the graphics on and below its node that catch taps. If its own node has a graphic, that
// becomes its target and catches taps; if not, it gets an invisible one.
class Selectable : public UiComponent, public PressHandler, public HoverHandler {
public:
    // The control's own switch.
    bool IsInteractable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    // Interactable, enabled, active, and in no locked group.
    bool IsUsable() const;

    Graphic* Target() const { return _target.Get(); }
    void SetTarget(Ref<Graphic> target);
    const ButtonTints& Tints() const { return _tints; }
    void SetTints(const ButtonTints& tints) { _tints = tints; }
    // False shows no tint in any state.
    void SetFeedback(bool feedback) { _feedback = feedback; }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerEnter(const PointerEvent& event) override;
    void OnPointerExit(const PointerEvent& event) override;

    // For the builder, the scene files and the canvas.
    void EnsureTarget();
    void ShowTint();

    QV_RECORD(_interactable, _target, _tints, _feedback)

protected:
    Selectable() : UiComponent(Role::Selectable) {}
    void OnDisable() override;

private:
    Color CurrentTint() const;
    void SetPointerState(bool hovered, bool pressed);

    bool _interactable = true;
    Ref<Graphic> _target;
    ButtonTints _tints;
    bool _feedback = true;
    bool _hovered = false;
    bool _pressed = false;
    Color _fadeFrom;
    std::optional<float> _fadeStart;
};

// A method that a scene file names; see QV_ACTIONS.
struct NamedAction {
    Ref<Component> target;
    std::string name;
    QV_RECORD(target, name)
};
QV_DECLARE_JSON_CODEC(NamedAction);  // "OnBack", or "Path/To/Node:OnBack"

class Button : public Selectable, public ClickHandler {
public:
    // The run-time handlers. Clearing them leaves the named action, and a clone starts without them.
    Event<>& OnClick() { return _onClick; }
    // Makes this the only run-time handler, so binding twice is harmless.
    void SetHandler(Owner owner, Action handler);
    template <class Self, class Result, class Class>
    void SetHandler(Self* self, Result (Class::*method)()) {
        SetHandler(self, [self, method] { (self->*method)(); });
    }

    // The action from the file; empty when there is none.
    const std::string& ActionName() const { return _action.name; }
    void ClearAction() { _action = {}; }

    // Runs the named action and the handlers, usable or not.
    void Click();
    // Before the handlers of any button that the player clicks.
    static Event<Button&>& AnyClicked();

    void OnPointerClick(const PointerEvent& event) override;

    QV_RECORD_EXTENDS(Selectable, _action)

private:
    NamedAction _action;
    Event<> _onClick;
};

}  // namespace qv
