// The manager's life, and how a fight starts and ends.
#include "battle/fight/battle_manager.h"

#include "analytics/balance_telemetry.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "base/time.h"
#include "battle/fight/battle_interruption.h"
#include "battle/fight/battle_presenter.h"
#include "battle/fight/battle_unit.h"
#include "battle/fight/leader_bonus.h"
#include "battle/fight/stall_watchdog.h"
#include "battle/scene/defeat_reason.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/owned_hero.h"
#include "core/profile/current_player.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

constexpr size_t kMaxArenaTeamSize = 3;
constexpr float kLowestMultiplier = 0.01f;

bool ValidAuthoritativeArenaTeam(const BattleUnits& units, bool expectedPlayerSide, std::string& error) {
    if (units.empty() || units.size() > kMaxArenaTeamSize) {
        error = "Authoritative Arena team size is invalid.";
        return false;
    }
    std::set<std::string> heroIds;
    const bool valid = AllOf(units, [&](const BattleUnitPtr& unit) {
        return unit && unit->data && !unit->data->name.empty() && unit->IsPlayer() == expectedPlayerSide &&
               unit->HasAuthoritativeCombatAbilities() && unit->HasAuthoritativeCombatStats() &&
               heroIds.insert(unit->data->name).second;
    });
    if (!valid) error = "Authoritative Arena unit state is invalid.";
    return valid;
}

int PlayerLeaderLevel(const BattleUnits& squad) {
    const auto player = CurrentPlayer::Get();
    return player && !squad.empty() ? player->GetLeaderAbilityLevel(squad.front()->data->name) : 1;
}

bool IsWipedOut(const BattleUnits& side) {
    return !side.empty() && AllOf(side, [](const BattleUnitPtr& unit) { return !unit->IsAlive(); });
}

void LogSpeeds(const BattleUnits& turnOrder) {
    std::string speeds;
    for (const BattleUnitPtr& unit : turnOrder) {
        speeds += fmt::format("{}(base={}, eff={}, tick={}) ", unit->unitName, unit->speed, unit->EffectiveSpeed(),
                              Fixed(BattleManager::GetMeterTickFromSpeed(unit->EffectiveSpeed()), 0));
    }
    Log::Info("[BM] Battle speeds: {}", speeds);
}

}  // namespace

BattleManager::BattleManager()
    : _presenter(std::make_shared<BattlePresenter>()),
      _watchdog(std::make_shared<StallWatchdog>(*this)),
      _interruption(std::make_shared<BattleInterruption>(*this)) {}

BattleManager::~BattleManager() = default;

void BattleManager::SetPresenter(std::shared_ptr<BattlePresenter> presenter) { _presenter = std::move(presenter); }

void BattleManager::OnCreate() { ClaimInstance(Lasts::ThisScene); }

void BattleManager::OnDestroy() { _watchdog->DismissOwnedStallPrompt(); }

// Also completes a fight whose loop is not running.
void BattleManager::Update() {
    if (currentState == BattleState::PlayerTurn || currentState == BattleState::EnemyTurn) CheckBattleEnd();
    DispatchBattleCompletionOnce(_battleCompletionGeneration);
    if (!IsOver()) _watchdog->Watch();
}

void BattleManager::OnApplicationPause(bool paused) {
    _watchdog->StandDown();
    _interruption->NotePause(paused);
}

void BattleManager::OnApplicationFocus(bool focused) {
    _watchdog->StandDown();
    _interruption->NoteFocus(focused);
}

void BattleManager::StartBattle(const std::vector<OwnedHero>& heroes, const BattleUnits& enemies,
                                const EncounterRules& encounter) {
    BattleUnits squad;
    for (const OwnedHero& hero : heroes) {
        if (hero.data)
            squad.push_back(std::make_shared<BattleUnit>(*hero.data, hero.level, true, std::max(1, hero.stars)));
    }
    StartBattleCore(heroes, std::move(squad), enemies, false, encounter);
}

bool BattleManager::TryStartArenaBattle(const BattleUnits& authoritativePlayers,
                                        const BattleUnits& authoritativeDefenders,
                                        const std::vector<OwnedHero>& telemetryHeroes, std::string& error) {
    error.clear();
    if (!ValidAuthoritativeArenaTeam(authoritativePlayers, true, error)) return false;
    if (!ValidAuthoritativeArenaTeam(authoritativeDefenders, false, error)) return false;
    StartBattleCore(telemetryHeroes, authoritativePlayers, authoritativeDefenders, true, {});
    return true;
}

void BattleManager::StartBattleCore(const std::vector<OwnedHero>& telemetryHeroes, BattleUnits players,
                                    BattleUnits enemies, bool arenaMode, const EncounterRules& encounter) {
    CloseCurrentFight();
    _interruption->ResetOsInterruptionForNewBattle();
    _arenaMode = arenaMode;
    _encounter = encounter;
    _encounter.bossDamageMultiplier = std::max(kLowestMultiplier, encounter.bossDamageMultiplier);
    _turnCounter = 0;
    _inputArmedPhaseRecorded = _autoOnPhaseRecorded = false;
    DefeatReason::BattleStarted(telemetryHeroes);

    playerUnits = std::move(players);
    enemyUnits = std::move(enemies);
    if (!arenaMode) {
        ApplyLeaderAbility(playerUnits, PlayerLeaderLevel(playerUnits), "player");
        ApplyLeaderAbility(enemyUnits, enemyUnits.empty() ? 1 : enemyUnits.front()->leaderAbilityLevel, "enemy");
    }
    LineUp();
    OnBattleStarted.RaiseOrThrow();
    BalanceTelemetry::BattleStarted(telemetryHeroes, *this);
    BeginLoop();
}

void BattleManager::StartNextWave(BattleUnits newEnemies) {
    CloseCurrentFight();
    BalanceTelemetry::WaveSpawned(newEnemies);
    enemyUnits = std::move(newEnemies);
    ++_turnCounter;
    LineUp();
    BeginLoop();
}

// Whatever still belongs to the old fight (its loop, a probe, a prompt, its completion) can do nothing after this.
void BattleManager::CloseCurrentFight() {
    StopAllRoutines();
    ++_battleCompletionGeneration;
    _completion = {};
    _ledger = {};
    _watchdog->ForgetProbe();
    _watchdog->StandDown();
}

void BattleManager::LineUp() {
    turnOrder = playerUnits;
    turnOrder.insert(turnOrder.end(), enemyUnits.begin(), enemyUnits.end());
    StableSort(turnOrder, [](const BattleUnitPtr& a, const BattleUnitPtr& b) { return a->speed > b->speed; });
    for (const BattleUnitPtr& unit : turnOrder) unit->turnMeter = 0;
    LogSpeeds(turnOrder);

    currentTurnIndex = 0;
    _lastStartedTurn = _lastPlayerActionTurn = -1;
    _playerTurnReady = false;
    _playerInputLockUntil = 0;
    ClearSelectedTarget();
}

void BattleManager::BeginLoop() {
    SetState(BattleState::PlayerTurn);
    StartRoutine(RunBattle());
}

void BattleManager::ForceEndBattle(bool asVictory) {
    if (!IsOver()) SetState(asVictory ? BattleState::Victory : BattleState::Defeat);
}

void BattleManager::AbortBattleForClientFault(std::string_view reason) {
    ReportBattleLoopFault("client_abort_" + OrElse(reason, "unknown"));
    CloseCurrentFight();
    SetState(BattleState::Defeat);
}

void BattleManager::CheckBattleEnd() {
    if (IsWipedOut(playerUnits)) {
        SetState(BattleState::Defeat);
    } else if (IsWipedOut(enemyUnits)) {
        SetState(BattleState::Victory);
    }
}

bool BattleManager::IsTerminalState(BattleState state) {
    return state == BattleState::Victory || state == BattleState::Defeat;
}

void BattleManager::SetState(BattleState newState) {
    const BattleState previous = std::exchange(currentState, newState);
    if (IsTerminalState(newState) && (!IsTerminalState(previous) || newState != _completion.state)) {
        const float grace = Clamp(1 / std::max(speedMultiplier, kLowestMultiplier),
                                  MIN_TERMINAL_PRESENTATION_GRACE_SECONDS, MAX_TERMINAL_PRESENTATION_GRACE_SECONDS);
        _completion = {.state = newState, .deadline = Time::UnscaledNow() + grace};
    }
    if (newState != previous) RunReporting("on_state_changed", [&] { OnStateChanged.RaiseOrThrow(newState); });
}

// With nobody listening nothing is marked, so that a listener who comes late still hears the end.
bool BattleManager::DispatchBattleCompletionOnce(int expectedGeneration) {
    const bool due = expectedGeneration == _battleCompletionGeneration && !_completion.dispatched && IsOver() &&
                     currentState == _completion.state && Time::UnscaledNow() >= _completion.deadline;
    if (!due || !OnBattleEnded.HasListeners()) return false;
    _completion.dispatched = true;
    OnBattleEnded.RaiseReporting(Reporter(fmt::format("on_battle_ended_generation_{}", expectedGeneration)),
                                 currentState == BattleState::Victory);
    return true;
}

}  // namespace qv
