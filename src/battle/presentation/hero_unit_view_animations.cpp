// How a unit view moves: attacks, casts, the reaction to a hit, and death.
#include <algorithm>

#include "base/math.h"
#include "base/random.h"
#include "base/scope_exit.h"
#include "base/time.h"
#include "battle/presentation/battle_hero_renderer.h"
#include "battle/presentation/combat_vfx.h"
#include "battle/presentation/hero_combat_presentation.h"
#include "battle/presentation/hero_unit_view.h"
#include "battle/presentation/hit_stop.h"
#include "battle/presentation/screen_shake.h"
#include "battle/presentation/unit_plate.h"
#include "battle/rules/fight/battle_unit.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"

namespace qv {
namespace {

namespace Rules = HeroCombatPresentation;

constexpr float kMuzzleDistance = 60;
constexpr float kClosestStrikeDistance = 90;
constexpr float kRowDepth = 80;
constexpr float kBlowLandsAt = 0.22f;  // seconds into a rig's attack; its speed puts that moment on the hit
constexpr float kSupportCastSeconds = 0.58f;
constexpr float kBowSkillSeconds = 0.7f;
constexpr float kBossFlash = 0.45f;  // a boss takes every blow, and would be white for half of its fight
constexpr Color kSlumpColor{0.35f, 0.35f, 0.4f, 1};

}  // namespace

float HeroUnitView::Facing() const { return _unit && _unit->IsPlayer() ? 1 : -1; }

// The one place that moves the wrapper. Whoever changes one of the three offsets has to call it
// for the change to show.
void HeroUnitView::PlaceBody() { _animWrapper.Position(_restPosition + _travel + _jolt); }

// Enemies without hero data have no class to go by, so their archetype decides.
bool HeroUnitView::IsRanged() const {
    if (_unit->data) return Rules::IsRanged(_unit->data);
    return _unit->enemyArchetype == EnemyArchetype::Ranged || _unit->enemyArchetype == EnemyArchetype::Mage;
}

float HeroUnitView::BasicHitDelay() const {
    const HeroData* hero = _unit->data;
    // The rules see a null hero as hand to hand and would answer 0.15 s for an enemy archer.
    // Adding up the shot's own times here gives 0.28 + 0.14 = 0.42 s, in step with RangedAttack.
    return IsRanged() ? Rules::GetWindup(hero) + Rules::GetFlightTime(hero) : Rules::GetBasicHitDelay(hero);
}

void HeroUnitView::Pose(const std::string& animationOverride, float speed) const {
    if (auto* renderer = BattleHeroRenderer::Instance()) renderer->PlayAttack(_renderTexture, animationOverride, speed);
}

void HeroUnitView::PlayAttackAnimation(HeroUnitView* target) { PlayOffensive(target, nullptr, false); }

void HeroUnitView::PlaySkillAttackAnimation(HeroUnitView* target, const SkillData* skill) {
    PlayOffensive(target, skill, false);
}

void HeroUnitView::PlayAreaSkillAnimation(HeroUnitView* primaryTarget, const SkillData* skill) {
    PlayOffensive(primaryTarget, skill, true);
}

void HeroUnitView::PlayOffensive(HeroUnitView* target, const SkillData* skill, bool area) {
    if (!_unit || _visuallyDead) return;
    const HeroData* hero = _unit->data;
    const bool isBasic = !skill || skill->skillType == SkillType::BasicAttack;
    const float hitDelay = isBasic ? BasicHitDelay() : Rules::GetSkillHitDelay(hero, skill);
    // Hand-to-hand attacks are sped up or slowed so that the rig's blow falls on the hit. For a
    // delay of 0.15 s the speed is 0.22 / 0.15 = about 1.47, for 0.3 s about 0.73.
    Pose(Rules::GetAnimationOverride(hero), IsRanged() ? 1 : kBlowLandsAt / hitDelay);
    const bool hasTarget = target && target != this;
    if (!IsRanged()) {
        // Dash and lunge both write _travel, so they share one handle and a new one replaces the
        // old. The ranged actions below leave _travel alone and may overlap.
        RestartRoutine(_moveRoutine, Perform(hasTarget ? DashAndStrike(target) : Lunge()));
    } else if (hasTarget && !area) {
        StartRoutine(Perform(RangedAttack(target, skill)));
    } else {
        // An area skill, or a shot without a target, launches no projectile here; the shooter just
        // holds its pose for as long as a shot would take.
        StartRoutine(Perform(Hold(Rules::GetWindup(hero) + Rules::GetRecovery(hero))));
    }
}

void HeroUnitView::PlaySupportSkillAnimation(const SkillData* skill) {
    if (!_unit || _visuallyDead) return;
    Pose(IsRanged() ? Rules::GetAnimationOverride(_unit->data) : "Jab");
    StartRoutine(Perform(Hold(kSupportCastSeconds)));
}

void HeroUnitView::PlayBowSkillAnimation() {
    Pose("Shoot");
    StartRoutine(Perform(Hold(kBowSkillSeconds)));
}

// Counts the action for as long as it runs, which keeps Breathe off the body. The count drops when
// the coroutine's frame goes, so a routine cut short gives it back too, and the Ref covers a view
// destroyed before that. A counter rather than a flag, because actions can overlap.
Routine HeroUnitView::Perform(Routine action) {
    ++_runningActions;
    const ScopeExit breatheAgain([self = Ref<HeroUnitView>(this)] {
        if (self) --self->_runningActions;
    });
    co_await std::move(action);
}

Routine HeroUnitView::Hold(float seconds) { co_await Seconds(seconds); }

Routine HeroUnitView::RangedAttack(Ref<HeroUnitView> target, const SkillData* skill) {
    const HeroData* hero = _unit->data;
    const ProjectileKind enemyKind =
        _unit->enemyArchetype == EnemyArchetype::Mage ? ProjectileKind::Shadowbolt : ProjectileKind::Arrow;
    const ProjectileKind kind = _unit->IsPlayer() ? Rules::GetProjectileKind(hero, skill) : enemyKind;
    // Both ends of the shot are fixed before the windup, so the target is not touched after the
    // wait and may be gone by then.
    const Vec2 to = target->PresentationTransform().WorldPosition();
    // The muzzle lies 60 units from the body's middle towards the target: one at (300, 400) in
    // local space gives (36, 48).
    const Vec2 from = _animWrapper->LocalToWorld(_animWrapper->WorldToLocal(to).Normalized() * kMuzzleDistance);

    co_await Seconds(Rules::GetWindup(hero));
    BattleProjectile::Launch(from, to, kind, Rules::GetFlightTime(hero), Canvas::RootOf(GetNode()));
    co_await Seconds(Rules::GetRecovery(hero));
}

// The attacker's side goes in front, unless it has to pass behind the target's team mates to reach the back row. The
// sides overlap only during a dash, so the order can stay.
void HeroUnitView::OrderSidesForDash(const HeroUnitView& target) const {
    Node* front = GetNode().Parent();
    Node* back = target.GetNode().Parent();
    // Sibling indexes can be compared only under a common parent.
    if (!front || !back || front->Parent() != back->Parent()) return;
    const auto standsBeforeTarget = [&](const HeroUnitView* mate) {
        // Lower on the screen is nearer to the viewer. With the target at y 0, a mate at -100
        // stands in front of it, while one at -50 counts as the same row.
        return !mate->_visuallyDead && mate->GetNode().Position().y < target.GetNode().Position().y - kRowDepth;
    };
    if (std::ranges::any_of(back->GetComponentsInChildren<HeroUnitView>(), standsBeforeTarget)) std::swap(front, back);
    if (front->SiblingIndex() < back->SiblingIndex()) front->SetSiblingIndex(back->SiblingIndex());
}

Routine HeroUnitView::DashAndStrike(Ref<HeroUnitView> target) {
    // From foot to foot, so that the attacker stays on the ground however tall its target is.
    const Vec2 toTarget = GetNode().WorldToLocal(target->GetNode().WorldPosition());
    // Half widths of 60 and 200 stop the attacker 260 * 0.85 = 221 short; small bodies keep at
    // least 90.
    const float reach = std::max(kClosestStrikeDistance, (_bodyHalfWidth + target->_bodyHalfWidth) * 0.85f);
    // The gap is taken from x alone, so the attacker ends at the target's height: a target at
    // (400, 50) with reach 90 gives (310, 50). One already within reach is struck from the spot.
    const Vec2 strike = toTarget.Length() > reach ? toTarget - Vec2{toTarget.x < 0 ? -reach : reach, 0} : Vec2{};
    const auto move = [this](Vec2 to, Ease ease) {
        // The start is captured when each move begins, so the way back starts from the strike, and
        // a dash that replaces another goes on from where that one stopped.
        return [this, from = _travel, to, ease](float p) {
            _travel = Lerp(from, to, Eased(ease, p));
            PlaceBody();
        };
    };
    OrderSidesForDash(*target);

    CombatVFX::SpawnDustPuff(_animWrapper, 8);
    // At the basic hit delay of 0.15 s the eased dash has covered about 97 percent of the way, so
    // the blow lands as the attacker arrives.
    co_await Animate(0.18f, move(strike, Ease::OutQuad));
    CombatVFX::SpawnDustPuff(_animWrapper, 12);
    co_await Seconds(0.28f);
    co_await Animate(0.32f, move({}, Ease::InOutQuad));
}

Routine HeroUnitView::Lunge() {
    co_await Animate(0.3f, [this](float p) {
        // Out and back in one sweep: the factor reaches 1 at half time, 0.15 s, which is the basic
        // hit delay, and returns to 0 at the end.
        _travel = Vec2{80 * Facing(), 20} * PingPong(2 * p, 1);
        PlaceBody();
    });
}

void HeroUnitView::PlayHitAnimation() {
    if (!_unit) return;
    if (auto* renderer = BattleHeroRenderer::Instance()) renderer->PlayHit(_renderTexture);
    // Restarted, so quick hits do not leave two shakes writing _jolt or two flashes fighting over
    // the colour.
    RestartRoutine(_shakeRoutine, Shake());
    RestartRoutine(_flashRoutine, Flash());
    ScreenShake::Shake(15, 0.2f);
}

Routine HeroUnitView::Shake() {
    co_await Animate(0.25f, [this](float p) {
        // While the time scale is 0 the body keeps its last offset instead of trembling on.
        if (Time::Scale() == 0) return;
        _jolt = p < 1 ? Vec2{Random::Range(-8.0f, 8.0f), Random::Range(-8.0f, 8.0f)} : Vec2{};
        PlaceBody();
    });
}

// A second copy of the picture is added to the first, since a tint alone cannot brighten it.
Routine HeroUnitView::Flash() {
    const auto show = [this](float strength) {
        _flash->SetEnabled(strength > 0);
        _flash->SetAlpha(strength * (_unit->isBoss ? kBossFlash : 1));
        _picture->SetColor(Lerp(_baseTint, kWhite, strength));
    };
    show(1);
    co_await Seconds(0.08f);
    // The last step has strength 0, which switches the copy off and gives the picture its base
    // tint back.
    co_await Animate(0.15f, [show](float p) { show(1 - p); });
}

void HeroUnitView::PlayDeathAnimation() {
    if (!_unit || _visuallyDead) return;
    // Set before anything else: it ends Update's work, turns away new attacks and a second death,
    // and takes the unit out of the row check in OrderSidesForDash.
    _visuallyDead = true;
    if (auto* renderer = BattleHeroRenderer::Instance()) renderer->PlayDeath(_renderTexture);
    _plate->ShowDead();
    SetActive(false);
    // A dash still running would write _travel against the slump.
    _moveRoutine.Stop();
    StartRoutine(FadeAndSlump());
}

Routine HeroUnitView::FadeAndSlump() {
    auto& group = Widget(this).With<CanvasGroup>();
    // Taps pass through from the first moment, not only once the body has faded.
    group.SetBlocksTaps(false);
    group.SetInteractable(false);
    co_await Seconds(0.06f);
    if (_unit->isBoss) {
        ScreenShake::Shake(38, 0.65f);
        HitStop::Pause(0.22f);
    }

    // Starts from wherever the stopped dash left the body, so it does not jump home first.
    const Vec2 start = _travel;
    const Vec2 startScale = _animWrapper->Scale();
    co_await Animate(0.5f, [this, &group, start, startScale](float p) {
        // Fast at first, where the figure's fade is slow at first: halfway through, a figure still
        // has 0.875 of its opacity and a portrait 0.125.
        const float slump = Eased(Ease::OutCubic, p);
        // A figure falls by itself, and stays visible long enough for that to be seen.
        group.SetAlpha(1 - (_renderTexture ? Eased(Ease::InCubic, p) : slump));
        _picture->SetColor(Lerp(_baseTint, kSlumpColor, _renderTexture ? p : slump));
        _travel = start + Vec2{-20 * Facing(), _renderTexture ? 0 : -28} * slump;
        PlaceBody();
        // A portrait has no death pose of its own, so it is tipped over and shrunk to 92 percent
        // instead.
        if (!_renderTexture) _animWrapper.Rotation(-18 * Facing() * slump).Scale(startScale * Lerp(1, 0.92f, slump));
    });
    // Waits for the fade to end, since the figure's fall has to be drawn until then.
    if (auto* renderer = BattleHeroRenderer::Instance()) renderer->SuspendRendering(_renderTexture);
}

}  // namespace qv
