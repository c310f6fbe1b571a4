// Raising the manager's events so that no listener can stop a fight.
#include "analytics/analytics_tracker.h"
#include "base/log.h"
#include "base/math.h"
#include "battle/fight/battle_manager.h"
#include "battle/fight/battle_unit.h"

namespace qv {
namespace {

// A larger hit count is folded into this many packets; BuildAttackPresentationPackets still shares
// out the full damage.
constexpr int kMaxStrikes = 8;
constexpr float kShortestStrikeInterval = 0.05f;
constexpr float kLongestStrikeInterval = 0.5f;

}  // namespace

// A null `fault` means the loop found a bad state without an exception, as CanFightOn does for an
// empty turn order; the type is then sent as "none".
void BattleManager::ReportBattleLoopFault(std::string_view tag, const std::exception* fault) const {
    const std::string type = fault ? ExceptionTypeName(*fault) : "none";
    Log::Error("[BattleManager] battle loop fault at {}: {}", tag, fault ? type + " — " + fault->what() : "n/a");
    const std::string battleId = AnalyticsTracker::CurrentBattleId();
    AnalyticsTracker::Track("battle_loop_fault", {{"battle_id", battleId},
                                                  {"battle_session_id", battleId},
                                                  {"where", tag},
                                                  {"exception", type},
                                                  {"state", ToString(currentState)},
                                                  {"turn", _turnCounter},
                                                  {"auto_attack", autoAttack},
                                                  {"speed_multiplier", speedMultiplier}});
}

// The handler owns its copy of the tag, because it may run after the caller's string is gone. It
// also holds `this`, so it must not outlive the manager.
FaultHandler BattleManager::Reporter(std::string tag) const {
    return [this, tag = std::move(tag)](const std::exception& fault) { ReportBattleLoopFault(tag, &fault); };
}

// What the step did before it threw stays done, and the caller goes on with its next line. That is
// how a turn still ends after its action failed halfway.
void BattleManager::RunReporting(std::string_view tag, const Action& step) {
    try {
        step();
    } catch (const std::exception& fault) {
        ReportBattleLoopFault(tag, &fault);
    }
}

void BattleManager::TriggerAttackEvent(BattleUnit& attacker, BattleUnit& target, int damage) {
    TriggerAttackSequenceEvent(attacker, target, damage, 1, 0);
}

// No health changes here: the caller has already dealt the damage, which is why AnnounceIfDead can
// see a death. Listeners hear of the blow first, then of the death, and the check for the end of
// the battle comes last.
void BattleManager::TriggerAttackSequenceEvent(BattleUnit& attacker, BattleUnit& target, int damage, int hitCount,
                                               float hitInterval) {
    InvokeAttackEvent(attacker, target, damage, hitCount, hitInterval);
    AnnounceIfDead(target);
    CheckBattleEnd();
}

void BattleManager::TriggerHealEvent(BattleUnit& target, int healAmount) {
    OnHeal.RaiseReporting(Reporter("on_heal_presentation"), target, healAmount);
}

// The sequence exists only while OnAttack is being raised. A single hit leaves it empty, and
// clearing it afterwards keeps an unclaimed one from being taken for a later blow.
void BattleManager::InvokeAttackEvent(BattleUnit& attacker, BattleUnit& target, int damage, int hitCount,
                                      float hitInterval) {
    _presentationSequence.reset();
    if (hitCount > 1) {
        _presentationSequence = {&attacker,
                                 &target,
                                 {BuildAttackPresentationPackets(damage, hitCount),
                                  Clamp(hitInterval, kShortestStrikeInterval, kLongestStrikeInterval)}};
    }
    // Listeners get the whole damage here; one that shows separate strikes fetches the packets
    // during this call.
    OnAttack.RaiseReporting(Reporter("on_attack_presentation"), attacker, target, damage);
    _presentationSequence.reset();
}

// Hands the sequence out once: the first caller with the matching pair empties it, and later
// callers get nullopt. Units are matched by address.
std::optional<AttackPresentationSequence> BattleManager::TryConsumeAttackPresentationSequence(
    const BattleUnit& attacker, const BattleUnit& target) {
    auto& held = _presentationSequence;
    if (!held || held->attacker != &attacker || held->target != &target) return std::nullopt;
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): checked just before
    return std::exchange(held, std::nullopt)->sequence;
}

// The remainder goes to the last packets, one point each, so the sum stays exact: 17 damage in 5
// hits gives 3, 3, 3, 4, 4. Less damage than hits leaves zeros in front, and a hit count below 1
// counts as 1, which also keeps the division valid.
std::vector<int> BattleManager::BuildAttackPresentationPackets(int totalDamage, int hitCount) {
    const int strikes = Clamp(hitCount, 1, kMaxStrikes);
    const int total = std::max(0, totalDamage);
    std::vector<int> packets(strikes, total / strikes);
    for (int i = strikes - total % strikes; i < strikes; ++i) ++packets[i];
    return packets;
}

void BattleManager::AnnounceEnemyBasicAttack(BattleUnit& enemy, BattleUnit& target) {
    OnEnemyBasicAttack.RaiseReporting(Reporter("on_enemy_basic_attack_presentation"), enemy, target);
}

void BattleManager::AnnounceEnemySkill(BattleUnit& caster, const SkillData& skill, const BattleUnits& targets) {
    // The event needs a primary target by reference, so the caster stands in when the skill has no
    // targets.
    BattleUnit& primary = targets.empty() ? caster : *targets.front();
    OnEnemySkillCast.RaiseReporting(Reporter("on_enemy_skill_presentation"), caster, skill, primary, targets);
}

void BattleManager::AnnounceIfDead(BattleUnit& unit) {
    if (!unit.IsAlive()) OnUnitDied.RaiseReporting(Reporter("on_unit_died_presentation"), unit);
}

void BattleManager::AnnouncePlayerAction(BattleUnit& unit) {
    OnPlayerActionResolved.RaiseReporting(Reporter("on_player_action_resolved"), unit);
}

}  // namespace qv
