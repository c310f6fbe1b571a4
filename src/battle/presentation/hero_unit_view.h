// The on-screen body of one combatant: its figure, its plate of bars and badges, the glow at its feet, and how it
// moves when it acts, is hit or dies. It only reads the unit. The template is "HeroUnitView"; its origin is the middle
// of a hero's body, and every figure stands on the ground kGroundY below that.
#pragma once

#include <string>

#include "battle/rules/battle_types.h"
#include "engine/render/texture.h"
#include "engine/ui/pointer.h"
#include "engine/ui/widget.h"

namespace qv {

class UnitPlate;
struct SkillData;

class HeroUnitView : public Component, public ClickHandler {
public:
    static constexpr const char* kTemplate = "HeroUnitView";
    static constexpr float kGroundY = -95;

    // A tap on any view.
    static Event<HeroUnitView&>& Clicked();

    // For a unit whose view comes soon, as one of the next wave's: its figure's pictures are read meanwhile.
    static void ReadFigureAhead(const BattleUnit& unit);
    // Once, right after the view is made.
    void Setup(BattleUnitPtr unit);
    const BattleUnitPtr& Unit() const { return _unit; }

    void UpdateHPBar();
    // The marker of whose turn it is.
    void SetActive(bool active);

    // The middle of the body, which moves with it: where effects, texts and shots aim.
    Node& PresentationTransform() const;
    // Covers the visible figure. Null when the view shows a portrait.
    Node* CharacterBodyAnchor() const { return _bodyAnchor.Get(); }
    // The name and health over the figure.
    Widget Plate() const;
    // What the figure covers, in world space, as it stands at rest.
    Rect FigureWorldRect() const;
    // Moves the plate sideways from its place over the head, by this much in world space; 0 puts it back.
    void SetPlateAside(float worldAside);
    bool IsVisuallyDead() const { return _visuallyDead; }

    // From the start of PlayAttackAnimation until its blow or shot lands.
    float BasicHitDelay() const;

    // Each starts at once and runs by itself, on game time. A target may be null.
    void PlayAttackAnimation(HeroUnitView* target);
    void PlaySkillAttackAnimation(HeroUnitView* target, const SkillData* skill);
    void PlayAreaSkillAnimation(HeroUnitView* primaryTarget, const SkillData* skill);
    void PlaySupportSkillAnimation(const SkillData* skill = nullptr);
    void PlayBowSkillAnimation();
    void PlayHitAnimation();
    void PlayDeathAnimation();

    void OnPointerClick(const PointerEvent& event) override;

    QV_RECORD(_animWrapper, _portraitImage, _rarityFrame, _activeIndicator, _groundGlow, _dropShadow, _tapArea, _plate)

private:
    void Update() override;
    void OnDestroy() override;

    // hero_unit_view.cpp
    void ShowCharacter();
    void ShowPortrait();
    void FitAroundBody(Rect body);
    void CreateHardBossAura();
    bool IsRestrainedBoss() const;
    float CharacterScale() const;
    void Breathe(bool steps);
    void HighlightTarget();
    void PulseAura(bool steps);
    void PulseActiveIndicator();

    // hero_unit_view_animations.cpp
    bool IsRanged() const;
    void Pose(const std::string& animationOverride, float speed = 1) const;
    void PlayOffensive(HeroUnitView* target, const SkillData* skill, bool area);
    Routine Perform(Routine action);
    Routine Hold(float seconds);
    Routine RangedAttack(Ref<HeroUnitView> target, const SkillData* skill);
    Routine DashAndStrike(Ref<HeroUnitView> target);
    Routine Lunge();
    Routine Shake();
    Routine Flash();
    Routine FadeAndSlump();
    void OrderSidesForDash(const HeroUnitView& target) const;
    void PlaceBody();
    float Facing() const;

    Widget _animWrapper;
    Ref<Image> _portraitImage;
    Ref<Image> _rarityFrame;
    Ref<Image> _activeIndicator;
    Ref<Image> _groundGlow;
    Widget _dropShadow;
    Widget _tapArea;
    Ref<UnitPlate> _plate;

    BattleUnitPtr _unit;
    Texture _renderTexture;
    Ref<Graphic> _picture;  // the figure or the portrait
    Ref<Graphic> _flash;
    Widget _bodyAnchor;
    Ref<Image> _hardBossAura;
    bool _hardBoss = false;
    bool _visuallyDead = false;
    Color _baseTint;
    Color _baseGlow;
    float _bodyHalfWidth = 0;

    // The body stands at the sum of these, so that a hit in the middle of a dash disturbs neither.
    Vec2 _restPosition;
    Vec2 _plateHome;
    Vec2 _travel;
    Vec2 _jolt;

    int _runningActions = 0;  // the body breathes while there are none
    float _breatheTimer = 0;
    float _targetPulseTimer = 0;
    float _auraPhase = 0;
    RoutineHandle _moveRoutine;
    RoutineHandle _shakeRoutine;
    RoutineHandle _flashRoutine;
};

}  // namespace qv
