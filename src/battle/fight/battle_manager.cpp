/*
 * Connects the fight to the frame loop, its watchdog and the telemetry. Once the instance is
 * claimed, a routine hands both frame deltas to Advance, and Update runs the watchdog while the
 * battle is not over. The rest mostly answers events: it resets or stands down the watchdog, keeps
 * the interruption record in step with the system's signals, or passes what happened in the fight
 * on to analytics.
 */
#include "battle/fight/battle_manager.h"

#include "analytics/analytics_tracker.h"
#include "analytics/balance_telemetry.h"
#include "arena/pvp_context.h"
#include "base/log.h"
#include "base/time.h"
#include "battle/fight/battle_interruption.h"
#include "battle/fight/skill_bar.h"
#include "battle/fight/stall_watchdog.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/scene/defeat_reason.h"
#include "core/profile/current_player.h"

namespace qv {

// Both helpers get a reference to a manager still under construction, and the interruption just
// stores it. That one has to be owned by a shared_ptr, as its retry prompt relies on
// weak_from_this.
BattleManager::BattleManager()
    : _watchdog(std::make_shared<StallWatchdog>(*this)), _interruption(std::make_shared<BattleInterruption>(*this)) {}

BattleManager::~BattleManager() = default;

void BattleManager::OnCreate() {
    // When the claim fails no clock starts, so the routine that calls Advance does not run for
    // that instance.
    if (ClaimInstance(Lasts::ThisScene)) _clock = RoutineHandle::Start(RunClock(), this);
}

Routine BattleManager::RunClock() {
    while (true) {
        co_await NextFrame();
        // The first delta follows the time scale and the second does not: at scale 0 the fight
        // gets 0 game time while unscaled time still counts.
        Advance(Time::Delta(), Time::UnscaledDelta());
    }
}

void BattleManager::OnDestroy() { _watchdog->DismissOwnedStallPrompt(); }

void BattleManager::Update() {
    if (!IsOver()) _watchdog->Watch();
}

void BattleManager::OnApplicationPause(bool paused) {
    // The watchdog stands down at both ends of a pause, and before the interruption is noted,
    // since noting its end can route to a restarted tutorial battle.
    _watchdog->StandDown();
    _interruption->NotePause(paused);
}

void BattleManager::OnApplicationFocus(bool focused) {
    _watchdog->StandDown();
    _interruption->NoteFocus(focused);
}

// The squad fights with the signed-in player's gear, talents and levels.
void BattleManager::BattleStarting(const std::vector<OwnedHero>& heroes) {
    player = CurrentPlayer::Get();
    // Drops an interruption still open from the last battle, which would otherwise be closed and
    // timed during this one.
    _interruption->ResetOsInterruptionForNewBattle();
    DefeatReason::BattleStarted(heroes);
}

void BattleManager::BattleStarted(const std::vector<OwnedHero>& heroes) {
    BalanceTelemetry::BattleStarted(heroes, *this);
}

void BattleManager::WaveSpawning(const BattleUnits& enemies) { BalanceTelemetry::WaveSpawned(enemies); }

void BattleManager::LoopStopped() {
    StopAllRoutines();
    _watchdog->ForgetProbe();
}

void BattleManager::FightClosed() { _watchdog->StandDown(); }

void BattleManager::TurnAdvanced() { _watchdog->ResetStallWatchdogWindow(); }

void BattleManager::LoopFault(std::string_view tag, const std::exception* fault) const {
    const std::string battleId = AnalyticsTracker::CurrentBattleId();
    // A fault that comes without an exception is sent as "none".
    AnalyticsTracker::Track("battle_loop_fault", {{"battle_id", battleId},
                                                  {"battle_session_id", battleId},
                                                  {"where", tag},
                                                  {"exception", fault ? ExceptionTypeName(*fault) : "none"},
                                                  {"state", ToString(currentState)},
                                                  {"turn", TurnCount()},
                                                  {"auto_attack", autoAttack},
                                                  {"speed_multiplier", speedMultiplier}});
}

void BattleManager::TurnCapReached() const {
    // Fight's own handling comes first; the report is added to it.
    Fight::TurnCapReached();
    AnalyticsTracker::Track("battle_turn_cap", {{"battle_id", AnalyticsTracker::CurrentBattleId()},
                                                {"actions", TurnCount()},
                                                {"cap", MAX_COMBAT_ACTIONS},
                                                {"arena", PvPContext::IsActiveMatch()},
                                                {"raid", raidMode}});
}

void BattleManager::PhaseReached(std::string_view phase) const { AnalyticsTracker::UpdateActiveBattlePhase(phase); }

void BattleManager::TurnClosed(std::string_view phase, const BattleUnit* unit, std::string_view reason) const {
    EventBody fields{{"state", ToString(currentState)}, {"turn", TurnCount()}};
    // The auto attack and speed fields go with this phase alone. `unit` may be null in any phase
    // and is then sent as an empty name.
    if (phase == "auto_turn_resolved") {
        fields.Set("auto_attack", autoAttack);
        fields.Set("speed_multiplier", speedMultiplier);
    }
    fields.Set("active_unit", unit ? unit->unitName : "");
    fields.Set("intervention", reason);
    TrackBattleStall(phase, fields);
}

// The answer is simply whether a skill bar is set at the time of the call.
bool BattleManager::AutoPlayUsesSkills() const { return static_cast<bool>(skillBar); }

void BattleManager::NoteSkillCast(const BattleUnit& caster, const SkillData& skill, bool automatic) {
    BalanceTelemetry::RecordSkillCast(caster, skill, automatic);
}

void BattleManager::NoteNamedCast(const BattleUnit& caster, std::string_view name) {
    BalanceTelemetry::RecordNamedCast(caster, name);
}

void BattleManager::NoteNamedActionEnded(const BattleUnit& caster) { BalanceTelemetry::EndNamedAction(caster); }

void BattleManager::NoteSupplementalDamage(const BattleUnit* attacker, const BattleUnit& target, int damage,
                                           std::string_view skillName) {
    BalanceTelemetry::RecordSupplementalDamage(attacker, target, damage, skillName);
}

void BattleManager::NoteSupplementalHeal(const BattleUnit& target, int amount) {
    BalanceTelemetry::RecordSupplementalHeal(target, amount);
}

}  // namespace qv
