// Raising the manager's events so that no listener can stop a fight.
#include "base/log.h"
#include "base/math.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/fight.h"

namespace qv {
namespace {

constexpr int kMaxStrikes = 8;
constexpr float kShortestStrikeInterval = 0.05f;
constexpr float kLongestStrikeInterval = 0.5f;

}  // namespace

// Without an exception the log shows "n/a", while LoopFault still receives the tag and a null
// pointer.
void Fight::ReportBattleLoopFault(std::string_view tag, const std::exception* fault) const {
    const std::string type = fault ? ExceptionTypeName(*fault) : "none";
    Log::Error("[BattleManager] battle loop fault at {}: {}", tag, fault ? type + " — " + fault->what() : "n/a");
    LoopFault(tag, fault);
}

// The handler owns its copy of the tag but only borrows the fight through `this`, so it must not
// outlive the fight.
FaultHandler Fight::Reporter(std::string tag) const {
    return [this, tag = std::move(tag)](const std::exception& fault) { ReportBattleLoopFault(tag, &fault); };
}

// An exception derived from std::exception ends the step at the point of the throw and is
// reported; the caller then carries on as after a finished step. Anything else thrown passes
// through.
void Fight::RunReporting(std::string_view tag, const Action& step) {
    try {
        step();
    } catch (const std::exception& fault) {
        ReportBattleLoopFault(tag, &fault);
    }
}

void Fight::TriggerAttackEvent(BattleUnit& attacker, BattleUnit& target, int damage) {
    TriggerAttackSequenceEvent(attacker, target, damage, 1, 0);
}

// The order matters: listeners see the hit first, then the death it caused, and only then can the
// fight be declared over.
void Fight::TriggerAttackSequenceEvent(BattleUnit& attacker, BattleUnit& target, int damage, int hitCount,
                                       float hitInterval) {
    InvokeAttackEvent(attacker, target, damage, hitCount, hitInterval);
    AnnounceIfDead(target);
    CheckBattleEnd();
}

void Fight::TriggerHealEvent(BattleUnit& target, int healAmount) {
    OnHeal.RaiseReporting(Reporter("on_heal_presentation"), target, healAmount);
}

// The strike sequence exists only while OnAttack is being raised, and only for more than one
// strike. A listener that wants it has to take it during the event, because it is cleared straight
// afterwards.
void Fight::InvokeAttackEvent(BattleUnit& attacker, BattleUnit& target, int damage, int hitCount, float hitInterval) {
    _presentationSequence.reset();
    if (hitCount > 1) {
        _presentationSequence = {&attacker,
                                 &target,
                                 {BuildAttackPresentationPackets(damage, hitCount),
                                  Clamp(hitInterval, kShortestStrikeInterval, kLongestStrikeInterval)}};
    }
    OnAttack.RaiseReporting(Reporter("on_attack_presentation"), attacker, target, damage);
    _presentationSequence.reset();
}

std::optional<AttackPresentationSequence> Fight::TryConsumeAttackPresentationSequence(const BattleUnit& attacker,
                                                                                      const BattleUnit& target) {
    auto& held = _presentationSequence;
    // Both units must be the very objects of the current hit. A mismatch leaves the sequence in
    // place for the listener it belongs to.
    if (!held || held->attacker != &attacker || held->target != &target) return std::nullopt;
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): checked just before
    return std::exchange(held, std::nullopt)->sequence;
}

// The packets always add up to the total, with the remainder going to the last strikes: 10 over 4
// strikes gives 2, 2, 3, 3. A total below the strike count starts with zeros, so 3 over 5 gives 0,
// 0, 1, 1, 1. Negative damage counts as 0.
std::vector<int> Fight::BuildAttackPresentationPackets(int totalDamage, int hitCount) {
    const int strikes = Clamp(hitCount, 1, kMaxStrikes);
    const int total = std::max(0, totalDamage);
    std::vector<int> packets(strikes, total / strikes);
    for (int i = strikes - total % strikes; i < strikes; ++i) ++packets[i];
    return packets;
}

void Fight::AnnounceEnemyBasicAttack(BattleUnit& enemy, BattleUnit& target) {
    OnEnemyBasicAttack.RaiseReporting(Reporter("on_enemy_basic_attack_presentation"), enemy, target);
}

void Fight::AnnounceEnemySkill(BattleUnit& caster, const SkillData& skill, const BattleUnits& targets) {
    // With no targets the caster stands in as the primary one, since the event needs a unit to
    // refer to.
    BattleUnit& primary = targets.empty() ? caster : *targets.front();
    OnEnemySkillCast.RaiseReporting(Reporter("on_enemy_skill_presentation"), caster, skill, primary, targets);
}

// Keeps no record of earlier announcements: each call for a dead unit raises the event again.
void Fight::AnnounceIfDead(BattleUnit& unit) {
    if (!unit.IsAlive()) OnUnitDied.RaiseReporting(Reporter("on_unit_died_presentation"), unit);
}

void Fight::AnnouncePlayerAction(BattleUnit& unit) {
    OnPlayerActionResolved.RaiseReporting(Reporter("on_player_action_resolved"), unit);
}

}  // namespace qv
