// One button of the skill bar: the icon, a radial cooldown, a pulse while it can be used, and on a long press the
// skill's tooltip in place of the skill.
#pragma once

#include "engine/scene_file/component_type.h"
#include "engine/ui/pointer.h"

namespace qv {

struct SkillData;

class SkillButtonSlot : public Component, public PressHandler, public HoverHandler {
public:
    static constexpr float LONG_PRESS_DURATION = 0.4f;
    static constexpr float VISUAL_SCALE = 0.615f;

    Ref<Image> iconImage;
    Ref<Button> button;
    Ref<Image> cooldownOverlay;
    Ref<Text> cooldownText;
    Ref<Image> pulseBorder;
    Ref<Image> pressGlow;
    Color pulseHighColor{1, 0.95f, 0.65f, 1};

    QV_RECORD(iconImage, button, cooldownOverlay, cooldownText, pulseBorder, pressGlow, pulseHighColor)

    // A short click.
    Event<> OnClicked;

    void SetSkill(const SkillData* skill);
    void SetSkillLevel(int level);
    void SetCooldown(bool onCooldown, int turnsLeft, int maxTurns);
    void SetInputAllowed(bool allowed);
    void SetVisible(bool visible);
    // Once off, it stays off.
    void SetPulseEnabled(bool enabled);
    void SetIsUltimate(bool ultimate) { _isUltimate = ultimate; }
    void PlayUsePunch();

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override { Release(); }
    void OnPointerExit(const PointerEvent& event) override { Release(); }

private:
    void OnCreate() override;
    void Update() override;
    void OnDisable() override;
    void HandleClick();
    void Release();
    void UpdateButton();
    float Pulse();
    Routine AwaitLongPress();
    Routine FillCooldown(float target, float seconds);
    Routine FlashReady();

    const SkillData* _currentSkill = nullptr;
    int _skillLevel = 1;
    int _maxCooldown = 1;
    bool _inputAllowed = true;
    bool _cooldownBlocked = false;
    bool _isUltimate = false;
    bool _pulses = true;
    bool _longPressFired = false;
    float _punchScale = 1;
    float _punchTarget = 1;
    float _punchVel = 0;
    Color _basePulseColor;
    RoutineHandle _longPressCo;
    RoutineHandle _cdAnim;
    RoutineHandle _glowCo;
};

}  // namespace qv
