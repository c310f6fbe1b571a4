/*
 * Turns the battle manager's events, and direct calls for skills, heals and burns, into timed
 * animation, sound and effects. A skill leaves an override under its caster's address; the attack
 * events that follow take their delay from it instead of playing a plain attack. A hit is then
 * split into strikes, which wait in After until LandHit shows them. If the target is already dead,
 * the last strike's time is kept under its address, where the death event picks it up. So
 * overrides must be stored before the attack events come, and strikes scheduled before the death
 * event.
 */
#include "battle/scene/field/combat_presentation.h"

#include "app/audio_manager.h"
#include "base/collections.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/presentation/combat_vfx.h"
#include "battle/presentation/hero_combat_presentation.h"
#include "battle/presentation/hero_unit_view.h"
#include "battle/presentation/hit_stop.h"
#include "battle/presentation/screen_shake.h"
#include "battle/presentation/skill_vfx_player.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/scene/battle_ui.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/skill_data.h"

namespace qv {
namespace {

namespace Style = HeroCombatPresentation;

// What one strike adds on landing, beyond its number. A shake of 0 means that the screen stays
// still, as in the two lighter tiers.
struct Impact {
    float hitStopSeconds;
    int sparkCount;
    Color sparkColor;
    float shake = 0;
    float shakeSeconds = 0;
};

// By damage tier.
constexpr Impact kImpacts[] = {
    {0, 8, {1, 0.95f, 0.7f}},
    {0.04f, 14, {1, 0.85f, 0.4f}},
    {0.08f, 22, {1, 0.55f, 0.2f}, 12, 0.18f},
    {0.13f, 32, {1, 0.3f, 0.2f}, 25, 0.32f},
};
// Lower bounds of tiers 1 to 3, as shares of maxHP. Three limits make four tiers, so kImpacts
// needs one entry more than this has.
constexpr float kTierLimits[] = {0.08f, 0.3f, 0.6f};
constexpr int kLeastCriticalTier = 2;
// The longest pause for a strike that isn't the last, so that a quick series doesn't stall on its
// way.
constexpr float kStrikeHitStopSeconds = 0.025f;
constexpr float kDeathAfterImpactSeconds = 0.025f;
// Caps the wait for a fall, in seconds after the hit was decided, however late its last strike
// lands.
constexpr float kLongestDeathDelay = 1.5f;
// Statuses are told apart by enum value alone: those below this are shown as buffs, the rest as
// debuffs. A new status must be placed on the right side of it.
constexpr int kFirstDebuff = 10;

SkillVFXPlayer& Effects() { return SkillVFXPlayer::EnsureExists(); }

bool IsIgnaris(const BattleUnit& unit) { return unit.data && unit.data->heroName == "Ignaris"; }

// An opposing hero who has animations and effects of its own.
bool IsHeroLike(const BattleUnit& unit) {
    return IsIgnaris(unit) || SkillVFXPlayer::HasExpandedHeroPresentation(unit.data);
}

bool AimsAtEnemies(const SkillData& skill) {
    return skill.targetType == TargetType::SingleEnemy || skill.targetType == TargetType::AllEnemies;
}

bool ShootsArrows(const BattleUnit& unit) {
    return Style::IsRanged(unit.data) && Style::GetProjectileStyle(unit.data) == HeroProjectileStyle::Arrow;
}

// Reading resets them, so that each hit's flags are shown once.
HitFlags TakeHitFlags(BattleUnit& target) {
    // Filled by position, so the order here must stay that of the fields of HitFlags.
    return {std::exchange(target.lastHitWasEffective, false), std::exchange(target.lastHitWasResisted, false),
            std::exchange(target.lastHitWasGloamBoost, false), std::exchange(target.lastHitWasGloamGuard, false),
            std::exchange(target.lastHitWasCrit, false)};
}

// The action is taken by value, so the routine's own frame keeps it alive through the wait, after
// the caller has returned.
Routine RunAfter(float seconds, Action action) {
    if (seconds > 0) co_await Seconds(seconds);
    action();
}

}  // namespace

int CombatPresentation::ComputeDamageTier(int damage, const BattleUnit& target) {
    // Without a maximum there is no share to work out, and the division below must not run.
    // Otherwise the tier is the number of limits reached: 35 damage of 100 passes 0.08 and 0.3 but
    // not 0.6, which gives tier 2.
    if (target.maxHP <= 0) return 1;
    return CountIf(kTierLimits, [&](float limit) { return static_cast<float>(damage) / target.maxHP >= limit; });
}

void CombatPresentation::OnCreate() {
    // Called just for its side effect: the effects player exists before the first event needs it.
    Effects();
    BattleManager& battle = *BattleManager::Instance();
    battle.OnAttack.Subscribe(this, &CombatPresentation::HandleAttack);
    battle.OnEnemyBasicAttack.Subscribe(this, &CombatPresentation::HandleEnemyBasicAttack);
    battle.OnEnemySkillCast.Subscribe(this, &CombatPresentation::HandleEnemySkillCast);
    battle.OnUnitDied.Subscribe(this, &CombatPresentation::HandleUnitDied);
}

void CombatPresentation::After(float seconds, Action action) {
    // The end time only ever moves later, so a short action that is queued after a long one can't
    // make IsShowingBlows answer too early.
    _showsUntil = std::max(_showsUntil, Time::NowPrecise() + std::max(0.0f, seconds));
    StartRoutine(RunAfter(seconds, std::move(action)));
}

// An impact lands on its own clock, while the skill's arrows, bolts and bursts draw until they have faded.
bool CombatPresentation::IsShowingBlows() const {
    // Asks for the instance rather than through Effects(), so that a mere question doesn't create
    // the player.
    const SkillVFXPlayer* effects = SkillVFXPlayer::Instance();
    return Time::NowPrecise() < _showsUntil || (effects && effects->IsPlaying());
}

HeroUnitView* CombatPresentation::ViewOf(const BattleUnit& unit) const { return _screen.GetViewFor(unit); }

Widget CombatPresentation::AnchorOf(const BattleUnit& unit) const {
    const HeroUnitView* view = ViewOf(unit);
    return view ? Widget(view->PresentationTransform()) : Widget();
}

// Units without a view are left out, so the result can be shorter than `units` and its indices
// need not match.
std::vector<Widget> CombatPresentation::AnchorsOf(const BattleUnits& units) const {
    std::vector<Widget> anchors;
    for (const BattleUnitPtr& unit : units) {
        if (const Widget anchor = AnchorOf(*unit)) anchors.push_back(anchor);
    }
    return anchors;
}

// --- Actions

void CombatPresentation::PlayPlainAttack(const BattleUnit& attacker, const BattleUnit& target) {
    // A ranged attacker's sound waits for the windup, to go with the release; a melee swing is
    // heard at once. Either plays even if the attacker has no view.
    if (Style::IsRanged(attacker.data)) {
        After(Style::GetWindup(attacker.data),
              ShootsArrows(attacker) ? AudioManager::PlayBowShot : AudioManager::PlayMagicCast);
    } else {
        AudioManager::PlayAttackSwing();
    }
    if (HeroUnitView* view = ViewOf(attacker)) {
        view->PlayAttackAnimation(ViewOf(target));
        CombatVFX::SpawnPrefab(attacker.attackLaunchVfx, view);
    }
}

void CombatPresentation::PlayCast(const BattleUnit& caster, const SkillData& skill, const BattleUnit& target,
                                  bool offensive) {
    HeroUnitView* view = ViewOf(caster);
    // Unlike a plain attack, a cast without a view is silent too.
    if (!view) return;
    if (!offensive) {
        view->PlaySupportSkillAnimation(&skill);
    } else if (skill.targetType == TargetType::AllEnemies) {
        view->PlayAreaSkillAnimation(ViewOf(target), &skill);
    } else {
        view->PlaySkillAttackAnimation(ViewOf(target), &skill);
    }

    // A supporting cast sounds like magic whoever makes it, archers and melee fighters included.
    // Bows and swings are heard only when the skill is offensive.
    if (offensive && ShootsArrows(caster)) {
        After(Style::GetWindup(caster.data), AudioManager::PlayBowShot);
    } else if (offensive && !Style::IsRanged(caster.data)) {
        AudioManager::PlayAttackSwing();
    } else {
        AudioManager::PlayMagicCast();
    }
}

void CombatPresentation::PlayHeroSkill(BattleUnit& caster, const SkillData& skill, const BattleUnits& targets) {
    if (targets.empty() || !caster.data) return;
    const BattleUnit& target = *targets.front();
    // Its attack event plays the animation.
    if (skill.skillType == SkillType::BasicAttack && skill.targetType == TargetType::SingleEnemy) {
        if (IsIgnaris(caster)) return Effects().PlayIgnarisBasic(AnchorOf(caster), AnchorOf(target));
        return Effects().PlayHeroBasicAttack(caster.data, AnchorOf(caster), AnchorOf(target));
    }
    PlayCast(caster, skill, target, AimsAtEnemies(skill));
    Effects().PlayHeroSkill(caster.data, &skill, AnchorOf(caster), AnchorOf(target), AnchorsOf(targets));
    // A skill that isn't aimed at enemies must leave no override, or the caster's next attack
    // would use it up and lose its own animation.
    if (!AimsAtEnemies(skill)) return;
    // Allows one attack event per target: with three targets the third event erases the entry.
    // Assigning also replaces whatever was left from an earlier skill of this caster.
    _attackPresentationOverrides[&caster] = {
        .remaining = Count(targets),
        .hitDelay = Style::GetSkillHitDelay(caster.data, &skill),
        .coalesceImpactAudio = IsIgnaris(caster) && skill.targetType == TargetType::AllEnemies};
}

void CombatPresentation::HandleEnemyBasicAttack(BattleUnit& attacker, BattleUnit& target) {
    // Only the effect is played here. The attacker's movement comes from HandleAttack.
    Effects().PlayEnemyBasicAttack(&attacker, AnchorOf(attacker), AnchorOf(target));
}

void CombatPresentation::HandleEnemySkillCast(BattleUnit& caster, const SkillData& skill, BattleUnit& primaryTarget,
                                              const BattleUnits& targets) {
    if (IsHeroLike(caster)) {
        // A skill without damage still counts as harmful if it puts a status on its target.
        const bool harms = skill.damageMultiplier > 0 || skill.targetEffect != StatusEffectType::None;
        const bool offensive = harms && AimsAtEnemies(skill);
        PlayCast(caster, skill, primaryTarget, offensive);
        // One event only, even for an area skill: the further targets of a hero-like caster come
        // through ShowSecondaryHit, which works out the same delay itself.
        if (offensive) _attackPresentationOverrides[&caster] = {1, Style::GetSkillHitDelay(caster.data, &skill)};
    }
    Effects().PlayEnemySkill(&caster, &skill, AnchorOf(caster), AnchorOf(primaryTarget), AnchorsOf(targets));
}

void CombatPresentation::PlayBossAbility(const BossDefinition& definition, BossAbilityType type, BattleUnit& boss,
                                         const BattleUnits& targets) {
    // With no targets the ability still plays, with an empty widget as its primary anchor.
    const Widget primary = targets.empty() ? Widget() : AnchorOf(*targets.front());
    Effects().PlayBossAbility(&definition, type, AnchorOf(boss), primary, AnchorsOf(targets));
}

// --- Hits

bool CombatPresentation::TryConsumeAttackPresentationOverride(Hit& hit) {
    AttackPresentationOverride* skill = Lookup(_attackPresentationOverrides, hit.attacker.get());
    if (!skill) return false;
    hit.delay = skill->hitDelay;
    // The count goes up whether or not sounds are merged. When they are, only the first event
    // finds 0 and is heard: of three targets hit, the second and third land silently.
    hit.playImpactAudio = skill->consumed++ == 0 || !skill->coalesceImpactAudio;
    // Has to come last, since erasing the entry leaves `skill` dangling.
    if (--skill->remaining <= 0) _attackPresentationOverrides.erase(hit.attacker.get());
    return true;
}

void CombatPresentation::HandleAttack(BattleUnit& attacker, BattleUnit& target, int damage) {
    const HeroUnitView* view = ViewOf(attacker);
    // Shared pointers keep both units alive until the delayed strikes have landed. Without a view,
    // the delay comes from the hero's style.
    Hit hit{attacker.shared_from_this(), target.shared_from_this(), damage,
            view ? view->BasicHitDelay() : Style::GetBasicHitDelay(attacker.data)};
    if (!TryConsumeAttackPresentationOverride(hit)) PlayPlainAttack(attacker, target);
    // Taken now rather than on landing, because another hit on the same target could overwrite the
    // flags during the delay.
    hit.flags = TakeHitFlags(target);
    const float finalDelay = ScheduleStrikes(hit);
    // Clearing the amount keeps it from being shown again with the next hit. The heal appears with
    // the last strike.
    if (const int stolen = std::exchange(target.lastHitLifeStealHealed, 0); stolen > 0) {
        After(finalDelay, [this, thief = hit.attacker, stolen] { ShowHeal(*thief, stolen); });
    }
}

// Answers when the last one lands. Only that one carries the element's tag.
float CombatPresentation::ScheduleStrikes(Hit hit) {
    const AttackPresentationSequence sequence = BattleManager::Instance()
                                                    ->TryConsumeAttackPresentationSequence(*hit.attacker, *hit.target)
                                                    .value_or(AttackPresentationSequence{{hit.damage}});
    // Starts as a copy of the hit, so that the delay used after the loop is valid even if the
    // sequence has no packets.
    Hit strike = hit;
    for (int i = 0; i < Count(sequence.damagePackets); ++i) {
        strike.damage = sequence.damagePackets[i];
        // With a delay of 0.4 s, an interval of 0.1 s and three packets, strikes land at 0.4, 0.5
        // and 0.6 s, and 0.6 is returned.
        strike.delay = hit.delay + sequence.hitInterval * i;
        strike.isFinal = i + 1 == Count(sequence.damagePackets);
        // Earlier strikes keep the critical flag, which raises their tier as well as marking their
        // number.
        strike.flags = strike.isFinal ? hit.flags : HitFlags{.critical = hit.flags.critical};
        After(strike.delay, [this, strike] { LandHit(strike); });
    }
    RegisterPendingDeathPresentation(*hit.target, strike.delay);
    return strike.delay;
}

void CombatPresentation::LandHit(const Hit& hit) {
    if (hit.playImpactAudio) AudioManager::PlayHitImpact();
    HeroUnitView* view = ViewOf(*hit.target);
    if (!view) return;
    // Rated by this strike's own damage: 30 of 100 health is tier 2 in one blow, but tier 1 for
    // each of three strikes of 10. A critical hit is lifted to at least tier 2, however small.
    const int tier = std::max(ComputeDamageTier(hit.damage, *hit.target), hit.flags.critical ? kLeastCriticalTier : 0);
    const Impact& impact = kImpacts[tier];
    const Widget body = view->PresentationTransform();
    CombatVFX::SpawnPrefab(hit.attacker->attackImpactVfx, body);
    view->PlayHitAnimation();
    // The health bar waits for the last strike, as the unit's health already includes the whole
    // hit.
    if (hit.isFinal) {
        view->UpdateHPBar();
        HitStop::Pause(impact.hitStopSeconds);
        CombatVFX::SpawnImpactSparks(body, impact.sparkColor, impact.sparkCount);
        if (impact.shake > 0) ScreenShake::Shake(impact.shake, impact.shakeSeconds);
    } else {
        HitStop::Pause(std::min(impact.hitStopSeconds, kStrikeHitStopSeconds));
        // Half the sparks, but never under 5: tier 0 would give 4 and shows 5, tier 3 gives 16.
        CombatVFX::SpawnImpactSparks(body, impact.sparkColor, std::max(5, impact.sparkCount / 2));
    }
    if (hit.flags.effective) AudioManager::PlayEffectiveHit();
    // A hit without damage still has its sound, sparks and reaction, but no number.
    if (hit.damage <= 0) return;
    const HeroData* hero = hit.attacker->data;
    _screen.Texts().ShowFloatingDamage(body, hit.damage, tier, hero ? std::optional(hero->element) : std::nullopt,
                                       hit.flags);
}

void CombatPresentation::ShowSecondaryHit(BattleUnit& caster, const SkillData& skill, BattleUnit& target, int damage) {
    HeroUnitView* view = ViewOf(target);
    if (!view || damage <= 0) return;
    // This hit lands together with the caster's main one, so it goes without impact sound. Other
    // secondary hits show at once below, without sparks or hit-stop.
    if (IsHeroLike(caster) && skill.targetType == TargetType::AllEnemies) {
        const Hit hit{caster.shared_from_this(), target.shared_from_this(), damage,
                      Style::GetSkillHitDelay(caster.data, &skill), false};
        RegisterPendingDeathPresentation(target, hit.delay);
        return After(hit.delay, [this, hit] { LandHit(hit); });
    }
    view->PlayHitAnimation();
    view->UpdateHPBar();
    const Element element = caster.data ? caster.data->element : caster.enemyElement.value_or(Element::Earth);
    _screen.Texts().ShowFloatingDamage(AnchorOf(target), damage, 1, element);
}

void CombatPresentation::RegisterPendingDeathPresentation(const BattleUnit& unit, float finalImpactDelay) {
    // Health was settled before anything is shown, so a unit that this hit killed is no longer
    // alive here.
    if (unit.IsAlive()) return;
    float& delay = _pendingDeathPresentationDelays[&unit];
    // A new entry starts at 0, and the latest of several hits wins. An impact at 0.6 s puts the
    // fall at 0.625 s; one at 2 s is held to 1.5 s.
    delay = std::max(delay, std::min(finalImpactDelay + kDeathAfterImpactSeconds, kLongestDeathDelay));
}

void CombatPresentation::HandleUnitDied(BattleUnit& unit) {
    // Removes the entry as it reads it, so no delay is left over for a later death. A unit with no
    // pending hit, such as one that burned to death, falls without delay.
    const auto pending = _pendingDeathPresentationDelays.extract(&unit);
    After(pending ? pending.mapped() : 0, [this, fallen = unit.shared_from_this()] {
        HeroUnitView* view = ViewOf(*fallen);
        // Checked again after the wait, in case the unit has been revived meanwhile.
        if (view && !fallen->IsAlive()) view->PlayDeathAnimation();
    });
}

// --- Health and status

void CombatPresentation::ShowTargetEffect(BattleUnit& caster, const SkillData& skill, BattleUnit& target,
                                          float magnitude) {
    float delay = caster.data ? Style::GetSkillHitDelay(caster.data, &skill) : 0;
    if (caster.IsPlayer() && skill.targetType == TargetType::SingleEnemy) {
        // Moves the label to the last strike: three hits 0.1 s apart add 0.2 s.
        delay += (skill.EffectiveHitCount() - 1) * skill.EffectiveHitInterval();
    }
    After(delay, [this, unit = target.shared_from_this(), type = skill.targetEffect, magnitude] {
        // The target may have died or lost the status during the delay, and then no label should
        // appear.
        if (unit->IsAlive() && unit->HasStatus(type)) ShowStatusFloating(*unit, type, magnitude);
    });
}

void CombatPresentation::ShowStatusFloating(const BattleUnit& unit, StatusEffectType type, float magnitude) {
    if (!ViewOf(unit)) return;
    _screen.Texts().ShowFloatingBuff(AnchorOf(unit), FloatingTexts::ShortStatusLabel(type, magnitude),
                                     static_cast<int>(type) < kFirstDebuff);
}

void CombatPresentation::ShowHeal(const BattleUnit& unit, int amount) {
    if (!ViewOf(unit)) return;
    _screen.RefreshHPFor(unit);
    _screen.Texts().ShowFloatingHeal(AnchorOf(unit), amount);
}

void CombatPresentation::ShowBurnTick(const BattleUnit& unit, int damage) {
    // A tick without damage, or on a unit that has no view, makes no sound either.
    if (damage <= 0 || !ViewOf(unit)) return;
    _screen.RefreshHPFor(unit);
    Effects().PlayBurnTick(AnchorOf(unit));
    AudioManager::PlayFireIgnite();
    _screen.Texts().ShowFloatingBurn(AnchorOf(unit), damage);
}

}  // namespace qv
