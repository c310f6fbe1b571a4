/*
 * Takes orders from two sides: its owner sets the skill, the cooldown and whether input is
 * allowed, while pointer events become either a click or a held tooltip. Permission and cooldown
 * meet in UpdateButton, which alone decides whether the button can be used. Update settles the
 * slot's size each frame by multiplying the pulse, the spring of a press and VISUAL_SCALE, so the
 * other methods change only the values that it reads. The cooldown overlay runs on its own
 * routine, and a new fill or flash replaces the one before.
 */
#include "battle/scene/hud/skill_button_slot.h"

#include <cmath>

#include "base/time.h"
#include "battle/scene/hud/skill_tooltip.h"
#include "core/definitions/skill_data.h"
#include "engine/ui/ui.h"

namespace qv {

QV_COMPONENT(SkillButtonSlot);

namespace {

constexpr Color kCooldownShade{0.08f, 0.12f, 0.22f, 0.6f};
constexpr Color kCooldownIconTint{0.5f, 0.5f, 0.55f};
constexpr Color kReadyFlash{1, 0.92f, 0.45f, 0.9f};
constexpr float kPressedScale = 0.9f;
// The spring would overshoot without end in a longer step.
constexpr float kLongestSpringStep = 1 / 30.0f;

}  // namespace

void SkillButtonSlot::OnCreate() {
    button->SetHandler(this, &SkillButtonSlot::HandleClick);
    _basePulseColor = pulseBorder->GetColor();
    GetNode().SetScale(VISUAL_SCALE);
}

// Hiding the slot stops its routines wherever they are.
void SkillButtonSlot::OnDisable() {
    Release();
    // A press may be half sprung back, the glow half faded and the overlay half filled. With their
    // routines stopped nothing would finish them, so each is put at rest for the next showing.
    _punchScale = 1;
    _punchVel = 0;
    if (pressGlow) pressGlow->SetAlpha(0);
    Widget(cooldownOverlay).Hidden();
}

void SkillButtonSlot::SetSkill(const SkillData* skill) {
    // A refresh often sends the skill that is already here. Leaving early keeps the running
    // cooldown animation from being cut off.
    if (std::exchange(_currentSkill, skill) == skill) return;
    iconImage->SetSprite(skill ? skill->icon : "");
    // The overlay was another hero's.
    _cdAnim.Stop();
    Widget(cooldownOverlay).Hidden();
}

void SkillButtonSlot::SetSkillLevel(int level) { _skillLevel = std::max(1, level); }

void SkillButtonSlot::SetCooldown(bool onCooldown, int turnsLeft, int maxTurns) {
    // A maximum of zero keeps the earlier one. As the field starts at 1, the division below never
    // meets a zero.
    if (maxTurns > 0) _maxCooldown = maxTurns;
    const bool wasBlocked = std::exchange(_cooldownBlocked, onCooldown);
    Widget(cooldownText).Active(onCooldown).SetText(std::to_string(turnsLeft));
    iconImage->SetColor(onCooldown ? kCooldownIconTint : kWhite);
    UpdateButton();

    const Widget overlay(cooldownOverlay);
    if (onCooldown) {
        // A fresh overlay starts full and drains to the share that is left: 2 turns of 4 end at
        // 0.5. One already on screen moves on from its present amount, which FillCooldown reads as
        // it starts.
        if (!overlay->IsActive()) cooldownOverlay->SetFillAmount(1);
        overlay.Active(true).Tint(kCooldownShade);
        RestartRoutine(_cdAnim, FillCooldown(Clamp01(static_cast<float>(turnsLeft) / _maxCooldown), 0.35f));
    } else if (wasBlocked && overlay->IsActive()) {
        // Only the change from blocked to ready flashes; a refresh of a slot that was ready does
        // not.
        RestartRoutine(_cdAnim, FlashReady());
    }
}

Routine SkillButtonSlot::FillCooldown(float target, float seconds) {
    const float start = cooldownOverlay->FillAmount();
    co_await Animate(seconds, [=, this](float p) { cooldownOverlay->SetFillAmount(Lerp(start, target, p)); });
}

Routine SkillButtonSlot::FlashReady() {
    // The sine runs from 0 up to 1 and back, so the colour is the shade again when the overlay
    // starts to empty.
    co_await Animate(
        0.2f, [this](float p) { cooldownOverlay->SetColor(Lerp(kCooldownShade, kReadyFlash, std::sin(kPi * p))); });
    co_await FillCooldown(0, 0.18f);
    Widget(cooldownOverlay).Hidden();
}

void SkillButtonSlot::SetInputAllowed(bool allowed) {
    _inputAllowed = allowed;
    UpdateButton();
}

void SkillButtonSlot::UpdateButton() { button->SetInteractable(_inputAllowed && !_cooldownBlocked); }

void SkillButtonSlot::SetVisible(bool visible) { GetNode().SetActive(visible); }

void SkillButtonSlot::SetPulseEnabled(bool enabled) {
    if (!enabled) _pulses = false;
}

void SkillButtonSlot::PlayUsePunch() {
    StartRoutine(Animate(0.18f, [this](float p) { _punchScale = 1 - 0.16f * std::sin(kPi * p); }));
}

void SkillButtonSlot::HandleClick() {
    // The release after a long press can still arrive as a click. It is swallowed once, and the
    // exchange clears the flag for the next.
    if (!std::exchange(_longPressFired, false)) OnClicked.Raise();
}

void SkillButtonSlot::OnPointerDown(const PointerEvent& event) {
    if (!_currentSkill || !button->IsInteractable()) return;
    _punchTarget = kPressedScale;
    // A long press that ended outside the button brought no click to clear this, and would swallow
    // the next one.
    _longPressFired = false;
    RestartRoutine(_longPressCo, AwaitLongPress());
    RestartRoutine(_glowCo,
                   Animate(0.3f, [this](float p) { pressGlow->SetAlpha(0.75f * (1 - p)); }, TimeBase::Unscaled));
}

Routine SkillButtonSlot::AwaitLongPress() {
    co_await Seconds(LONG_PRESS_DURATION);
    _longPressFired = true;
    if (SkillTooltip* tooltip = SkillTooltip::Instance()) tooltip->Show(*_currentSkill, this, _skillLevel);
}

void SkillButtonSlot::Release() {
    _punchTarget = 1;
    _longPressCo.Stop();
    if (SkillTooltip* tooltip = SkillTooltip::Instance()) tooltip->Hide();
}

// Colours the border, and answers the factor on the slot's size.
float SkillButtonSlot::Pulse() {
    // The sine is moved from -1..1 to 0..1. At 0 the border has its base colour and the size
    // factor is 1.
    const float wave = _pulses && button->IsInteractable() ? (std::sin(3.9f * Time::Now()) + 1) / 2 : 0;
    pulseBorder->SetColor(Lerp(_basePulseColor, pulseHighColor, wave));
    return 1 + (_isUltimate ? 0.12f : 0.08f) * wave;
}

void SkillButtonSlot::Update() {
    const float step = std::min(Time::UnscaledDelta(), kLongestSpringStep);
    // A damped spring: the velocity is moved first and the position then uses it. From rest at 1
    // with the target at 0.9, a step of 1/60 second gives a velocity of -0.33 and a scale of about
    // 0.994.
    _punchVel += step * (200 * (_punchTarget - _punchScale) - 15 * _punchVel);
    _punchScale = Clamp(_punchScale + step * _punchVel, 0.7f, 1.3f);
    const float scale = Pulse() * _punchScale * VISUAL_SCALE;
    if (!Approximately(scale, GetNode().Scale().x)) GetNode().SetScale(scale);
}

}  // namespace qv
