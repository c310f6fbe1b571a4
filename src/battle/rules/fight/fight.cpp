// How a fight starts and ends.
#include "battle/rules/fight/fight.h"

#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/rules/fight/battle_presenter.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/boss_ability_runner.h"
#include "battle/rules/fight/leader_bonus.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/owned_hero.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

constexpr size_t kMaxArenaTeamSize = 3;
constexpr float kLowestMultiplier = 0.01f;

// Checks one side at a time. The set of names is local to the call, so a hero may not appear twice
// in a team but may stand on both sides.
bool ValidAuthoritativeArenaTeam(const BattleUnits& units, bool expectedPlayerSide, std::string& error) {
    if (units.empty() || units.size() > kMaxArenaTeamSize) {
        error = "Authoritative Arena team size is invalid.";
        return false;
    }
    std::set<std::string> heroIds;
    const bool valid = AllOf(units, [&](const BattleUnitPtr& unit) {
        // The null checks must stay in front, since the later terms dereference the unit and its
        // data. The insert comes last and fails on a repeated name.
        return unit && unit->data && !unit->data->name.empty() && unit->IsPlayer() == expectedPlayerSide &&
               unit->HasAuthoritativeCombatAbilities() && unit->HasAuthoritativeCombatStats() &&
               heroIds.insert(unit->data->name).second;
    });
    if (!valid) error = "Authoritative Arena unit state is invalid.";
    return valid;
}

int PlayerLeaderLevel(const PlayerProfile* player, const BattleUnits& squad) {
    return player && !squad.empty() && squad.front()->data ? player->GetLeaderAbilityLevel(squad.front()->data->name)
                                                           : 1;
}

// An empty side does not count as wiped out; without that test a fight with no enemies would be an
// instant victory.
bool IsWipedOut(const BattleUnits& side) {
    return !side.empty() && AllOf(side, [](const BattleUnitPtr& unit) { return !unit->IsAlive(); });
}

void LogSpeeds(const BattleUnits& turnOrder) {
    std::string speeds;
    for (const BattleUnitPtr& unit : turnOrder) {
        speeds += fmt::format("{}(base={}, eff={}, tick={}) ", unit->unitName, unit->speed, unit->EffectiveSpeed(),
                              Fixed(Fight::GetMeterTickFromSpeed(unit->EffectiveSpeed()), 0));
    }
    Log::Info("[BM] Battle speeds: {}", speeds);
}

}  // namespace

Fight::Fight() : _presenter(std::make_shared<BattlePresenter>()) {}

// Units are shared and may live on elsewhere, so their pointer back to this fight is cleared
// before it dangles.
Fight::~Fight() {
    Release(playerUnits);
    Release(enemyUnits);
}

// Must not be null, because Presenter() dereferences the pointer unchecked.
void Fight::SetPresenter(std::shared_ptr<BattlePresenter> presenter) { _presenter = std::move(presenter); }

void Fight::StartBattle(const std::vector<OwnedHero>& heroes, const BattleUnits& enemies,
                        const EncounterRules& encounter) {
    BattleStarting(heroes);
    BattleUnits squad;
    for (const OwnedHero& hero : heroes) {
        // A hero without data is left out, so the squad can be shorter than `heroes` and its
        // leader is the first hero that has data.
        if (hero.data) {
            squad.push_back(
                std::make_shared<BattleUnit>(*hero.data, hero.level, true, std::max(1, hero.stars), player.get()));
        }
    }
    StartBattleCore(heroes, std::move(squad), enemies, false, encounter);
}

bool Fight::TryStartArenaBattle(const BattleUnits& authoritativePlayers, const BattleUnits& authoritativeDefenders,
                                const std::vector<OwnedHero>& telemetryHeroes, std::string& error) {
    error.clear();
    // Both teams are checked before BattleStarting, so a refusal leaves the current fight running
    // and touches only `error`.
    if (!ValidAuthoritativeArenaTeam(authoritativePlayers, true, error)) return false;
    if (!ValidAuthoritativeArenaTeam(authoritativeDefenders, false, error)) return false;
    BattleStarting(telemetryHeroes);
    StartBattleCore(telemetryHeroes, authoritativePlayers, authoritativeDefenders, true, {});
    return true;
}

void Fight::StartBattleCore(const std::vector<OwnedHero>& telemetryHeroes, BattleUnits players, BattleUnits enemies,
                            bool arenaMode, const EncounterRules& encounter) {
    // Comes first so that the old loop is stopped before the state it works on is replaced.
    CloseCurrentFight();
    _bossAbilities.clear();
    _arenaMode = arenaMode;
    _encounter = encounter;
    // Zero or a negative multiplier becomes 0.01.
    _encounter.bossDamageMultiplier = std::max(kLowestMultiplier, encounter.bossDamageMultiplier);
    _turnCounter = 0;
    _inputArmedPhaseRecorded = _autoOnPhaseRecorded = false;
    _log = {};
    _loggedAuto = false;

    // Old units are released before the new ones enlist. In the other order, a unit that is in
    // both the old and the new battle would end up with no fight.
    Release(playerUnits);
    Release(enemyUnits);
    playerUnits = std::move(players);
    enemyUnits = std::move(enemies);
    Enlist(playerUnits);
    Enlist(enemyUnits);
    // Leader abilities come before LineUp, so any change they make to base speed counts in the
    // sort. Arena teams skip this step.
    if (!arenaMode) {
        ApplyLeaderAbility(playerUnits, PlayerLeaderLevel(player.get(), playerUnits), "player");
        ApplyLeaderAbility(enemyUnits, enemyUnits.empty() ? 1 : enemyUnits.front()->leaderAbilityLevel, "enemy");
    }
    LineUp();
    // A listener's exception leaves this method here, and then neither BattleStarted nor the loop
    // begins.
    OnBattleStarted.RaiseOrThrow();
    BattleStarted(telemetryHeroes);
    BeginLoop();
}

// Replaces only the enemies. The squad, boss abilities, encounter rules and command log carry
// over, and the action counter goes up by one where a battle start sets it to 0.
void Fight::StartNextWave(BattleUnits newEnemies) {
    CloseCurrentFight();
    WaveSpawning(newEnemies);
    Release(enemyUnits);
    enemyUnits = std::move(newEnemies);
    Enlist(enemyUnits);
    ++_turnCounter;
    LineUp();
    BeginLoop();
}

// Whatever still belongs to the old fight (its loop, a probe, a prompt, its completion) can do nothing after this.
void Fight::CloseCurrentFight() {
    StopLoop();
    // A completion check that still holds the old number now fails. Resetting the completion also
    // clears its dispatched flag, so the next wave can announce its own end.
    ++_battleCompletionGeneration;
    _completion = {};
    _ledger = {};
    FightClosed();
}

void Fight::Enlist(const BattleUnits& units) {
    for (const BattleUnitPtr& unit : units) unit->JoinFight(this);
}

// A unit may outlive its fight: a result keeps the squad.
void Fight::Release(const BattleUnits& units) {
    for (const BattleUnitPtr& unit : units) {
        // A unit that has already joined another fight keeps that one.
        if (unit->CurrentFight() == this) unit->JoinFight(nullptr);
    }
}

void Fight::LineUp() {
    turnOrder = playerUnits;
    turnOrder.insert(turnOrder.end(), enemyUnits.begin(), enemyUnits.end());
    // The sort is stable, so on equal speed the squad goes before the enemies and each side keeps
    // its own order. Heroes at 90 and 120 against enemies at 120 and 100 line up as hero 120,
    // enemy 120, enemy 100, hero 90.
    StableSort(turnOrder, [](const BattleUnitPtr& a, const BattleUnitPtr& b) { return a->speed > b->speed; });
    for (const BattleUnitPtr& unit : turnOrder) unit->turnMeter = 0;
    LogSpeeds(turnOrder);

    currentTurnIndex = 0;
    // The action counter starts at 0 and only grows, so -1 matches no turn.
    _lastStartedTurn = _lastPlayerActionTurn = -1;
    _playerTurnReady = false;
    _playerInputLockUntil = 0;
    ClearSelectedTarget();
}

void Fight::AddBossAbilities(std::shared_ptr<BossAbilityRunner> runner) { _bossAbilities.push_back(std::move(runner)); }

void Fight::ForceEndBattle(bool asVictory) {
    // A fight that is already decided keeps its result.
    if (!IsOver()) SetState(asVictory ? BattleState::Victory : BattleState::Defeat);
}

void Fight::AbortBattleForClientFault(std::string_view reason) {
    ReportBattleLoopFault("client_abort_" + OrElse(reason, "unknown"));
    // Closing must come before SetState, because it wipes the completion that SetState schedules.
    // It also lets a fight that already stood at Defeat get a new grace and report its end.
    CloseCurrentFight();
    SetState(BattleState::Defeat);
}

void Fight::CheckBattleEnd() {
    // The squad is looked at first, so if both sides fall together the result is Defeat.
    if (IsWipedOut(playerUnits)) {
        SetState(BattleState::Defeat);
    } else if (IsWipedOut(enemyUnits)) {
        SetState(BattleState::Victory);
    }
}

bool Fight::IsTerminalState(BattleState state) { return state == BattleState::Victory || state == BattleState::Defeat; }

void Fight::SetState(BattleState newState) {
    const BattleState previous = std::exchange(currentState, newState);
    // Setting the same result again does not push the deadline back, while a change from Victory
    // to Defeat, or the reverse, starts a new grace.
    if (IsTerminalState(newState) && (!IsTerminalState(previous) || newState != _completion.state)) {
        // Faster play shortens the grace within 0.25 to 1 second: speed 2 gives 0.5, speed 8 gives
        // 0.125 raised to 0.25, and speed 0 is treated as 0.01 and capped at 1.
        const float grace = Clamp(1 / std::max(speedMultiplier, kLowestMultiplier),
                                  MIN_TERMINAL_PRESENTATION_GRACE_SECONDS, MAX_TERMINAL_PRESENTATION_GRACE_SECONDS);
        _completion = {.state = newState, .deadline = _realNow + grace};
    }
    // Listeners run after the completion is scheduled, and only on a real change of state.
    if (newState != previous) RunReporting("on_state_changed", [&] { OnStateChanged.RaiseOrThrow(newState); });
}

// With nobody listening nothing is marked, so that a listener who comes late still hears the end.
bool Fight::DispatchBattleCompletionOnce(int expectedGeneration) {
    const bool due = expectedGeneration == _battleCompletionGeneration && !_completion.dispatched && IsOver() &&
                     currentState == _completion.state && _realNow >= _completion.deadline;
    if (!due || !OnBattleEnded.HasListeners()) return false;
    // Marked before raising, so a listener that calls back in cannot raise the event twice. If a
    // listener starts the next wave, that wave's fresh completion is not marked by mistake, as it
    // would be if this line came after.
    _completion.dispatched = true;
    OnBattleEnded.RaiseReporting(Reporter(fmt::format("on_battle_ended_generation_{}", expectedGeneration)),
                                 currentState == BattleState::Victory);
    return true;
}

}  // namespace qv
