// The raid's life inside the battle scene: its start, the boss's phases and turns, and the end of the attempt, whose
// damage is settled with the raid backend before the lobby opens again.
#include "raid/raid_combat_controller.h"

#include "analytics/balance_telemetry.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/fight/battle_presenter.h"
#include "battle/rules/fight/battle_unit.h"
#include "core/definitions/hero_data.h"
#include "engine/scene/node.h"
#include "engine/scene_file/component_type.h"
#include "raid/raid_ability_hud.h"
#include "raid/raid_context.h"
#include "raid/raid_manager.h"
#include "raid/rules/raid_ability_schedule.h"

namespace qv {

QV_COMPONENT(RaidCombatController);

namespace {

constexpr Color kFlashColor{1, 0.55f, 0.2f, 1};

RaidCombatController*& LiveController() {
    static RaidCombatController* active = nullptr;
    return active;
}

// Says how the attempt ended in the words the lobby's result line looks for.
const char* EndMessage(RaidEndReason reason) {
    switch (reason) {
        case RaidEndReason::TurnLimit: return "Turn limit reached";
        case RaidEndReason::TeamWipe: return "Party wiped";
        case RaidEndReason::BossDefeated: return "Boss defeated";
        case RaidEndReason::Retreat: return "Retreated";
    }
    return "";
}

}  // namespace

RaidCombatController& RaidCombatController::Begin(const RaidBossDefinition& definition,
                                                  std::shared_ptr<BattleUnit> boss) {
    Node& node = Node::Create("RaidCombatController_" + OrElse(definition.raidId, "raid"));
    RaidCombatController& controller = node.AddComponent<RaidCombatController>();
    controller.Start(definition, std::move(boss));
    return controller;
}

RaidCombatController* RaidCombatController::Active() { return LiveController(); }

bool RaidCombatController::Retreat() {
    RaidCombatController* live = Active();
    if (!live || !live->_def || !live->_boss) return false;
    live->End(RaidEndReason::Retreat);
    return true;
}

// The old account's attempt stops where it stands: it settles nothing for the new one.
void RaidCombatController::ResetForAccountChange() {
    if (RaidCombatController* live = LiveController()) {
        live->_resolved = true;
        live->SetEnabled(false);
    }
    LiveController() = nullptr;
    LastOutcome().reset();
    HasUnseenResult = false;
    OnTelegraph.Clear();
    OnPhaseChanged.Clear();
    OnAttemptResolved.Clear();
}

std::optional<RaidAttemptOutcome>& RaidCombatController::LastOutcome() {
    static std::optional<RaidAttemptOutcome> outcome;
    return outcome;
}

bool RaidCombatController::FiresOn(const RaidAbility& ability, int phaseTurn) {
    return RaidAbilitySchedule::FiresOn(ability, phaseTurn);
}

void RaidCombatController::Start(const RaidBossDefinition& definition, std::shared_ptr<BattleUnit> boss) {
    _def = &definition;
    _boss = std::move(boss);
    _bossHpAtStart = _boss ? _boss->currentHP : 0;
    CopyAttempt();
    if (BattleManager* battle = BattleManager::Instance()) battle->raidMode = true;
    LiveController() = this;
    if (!_boss) return;
    ApplyPhase(false);
    RaidAbilityHud::SpawnFor(this);
}

void RaidCombatController::CopyAttempt() {
    _difficulty = RaidContext::Difficulty() == RaidDifficulty::Hard ? RaidDifficulty::Hard : RaidDifficulty::Normal;
    _authoritativeMaxPoolHP = RaidContext::AuthoritativeMaxPoolHP() >= 1 ? RaidContext::AuthoritativeMaxPoolHP()
                                                                         : _def->MaxPoolHPFor(_difficulty);
    _attemptTurnLimit = _def->AttemptTurnLimitFor(_difficulty);
    _partyPower = RaidContext::PartyPower();
    _dynamicDamageCap = RaidContext::DynamicDamageCap();
    _startRemainingPoolHP =
        RaidContext::StartRemainingPoolHP() >= 0 ? RaidContext::StartRemainingPoolHP() : _bossHpAtStart;
    _startPoolFraction = RaidContext::StartPoolFraction();
    _attemptTicket = RaidContext::AttemptTicket();
    _attemptOwnerPlayerId = RaidContext::AttemptOwnerPlayerId();
    _attemptAccountGeneration = RaidContext::AttemptAccountGeneration();
    _attemptAccountBackend = GameServices::ActiveBackend();
    _attemptRaidBackend = RaidManager::Backend();
    if (_startPoolFraction < 0 && _authoritativeMaxPoolHP > 0) {
        _startPoolFraction = std::clamp(
            static_cast<double>(_startRemainingPoolHP) / static_cast<double>(_authoritativeMaxPoolHP), 0.0, 1.0);
    }
}

void RaidCombatController::OnEnable() {
    BattleManager* battle = BattleManager::Instance();
    if (!battle) return;
    battle->OnTurnStart.Subscribe(this, &RaidCombatController::TurnStarted);
    battle->OnBattleEnded.Subscribe(
        this, [this] { End(_boss && _boss->IsAlive() ? RaidEndReason::TeamWipe : RaidEndReason::BossDefeated); });
    battle->OnAttack.Subscribe(this,
                               [this](BattleUnit& attacker, BattleUnit& target, int) { Attacked(attacker, target); });
    battle->OnPlayerActionResolved.Subscribe(this, &RaidCombatController::PlayerActionResolved);
    if (_def && _boss) ApplyPhase(false);
}

void RaidCombatController::OnDisable() {
    if (BattleManager* battle = BattleManager::Instance()) {
        battle->OnTurnStart.Unsubscribe(Owner(this));
        battle->OnBattleEnded.Unsubscribe(Owner(this));
        battle->OnAttack.Unsubscribe(Owner(this));
        battle->OnPlayerActionResolved.Unsubscribe(Owner(this));
    }
}

void RaidCombatController::OnDestroy() {
    if (LiveController() == this) LiveController() = nullptr;
}

float RaidCombatController::PoolFraction() const {
    const int64_t full = _authoritativeMaxPoolHP > 0 ? _authoritativeMaxPoolHP
                         : _def                      ? _def->MaxPoolHPFor(_difficulty)
                                                     : 0;
    if (!_boss || full <= 0) return 0;
    return std::clamp(static_cast<float>(static_cast<double>(_boss->currentHP) / static_cast<double>(full)), 0.0f,
                      1.0f);
}

const RaidPhase* RaidCombatController::ActivePhase() const {
    return _def && _boss ? _def->GetPhaseForHpFraction(PoolFraction()) : nullptr;
}

int RaidCombatController::TurnsUntilFire(const RaidAbility* ability) const {
    return ability ? RaidAbilitySchedule::TurnsUntilFire(*ability, CurrentPhaseBossTurn()) : -1;
}

bool RaidCombatController::IsExecutionBreakOpportunity(const BattleUnit& unit) const {
    return _executionReadyBreakActor == &unit;
}

void RaidCombatController::ApplyPhase(bool announce) {
    const int index = _def->GetPhaseIndexForHpFraction(PoolFraction());
    if (index < 0 || index == _phaseIndex || index >= Count(_def->phases)) return;
    _phaseIndex = index;
    _window.Reset(false);
    _executionReadyBreakActor = nullptr;
    _phaseEnteredAtBossTurn = _bossTurn;
    const RaidPhase& phase = _def->phases[index];
    const RaidAbilitySchedule::BossStats stats = RaidAbilitySchedule::StatsForPhase(*_def, phase, _difficulty);
    _boss->attack = stats.attack;
    _boss->defense = stats.defense;
    _boss->speed = stats.speed;
    if (announce && !phase.phaseBanner.empty()) Flash(phase.phaseBanner);
    OnPhaseChanged.Raise(phase, index);
    Log::Info("[Raid] Phase {} — {} (atk={} def={} spd={})", index + 1, phase.name, stats.attack, stats.defense,
              stats.speed);
}

void RaidCombatController::Flash(const std::string& text) const {
    if (BattleManager* battle = BattleManager::Instance()) battle->Presenter().ShowTurnLabel(text, kFlashColor);
}

void RaidCombatController::TurnStarted(BattleUnit& unit) {
    if (!_def || !_boss || _resolved || !_boss->IsAlive()) return;
    ApplyPhase(true);
    TrackBreakOpportunity(unit);
    if (&unit == _boss.get()) BossTurnStarted();
}

void RaidCombatController::BossTurnStarted() {
    if (++_bossTurn > _attemptTurnLimit) return End(RaidEndReason::TurnLimit);
    const RaidPhase* phase = _def->GetPhaseForHpFraction(PoolFraction());
    if (!phase) return;
    const int turn = CurrentPhaseBossTurn();
    // A copy: an ability may end the fight, and the rest of the turn still runs.
    const std::vector<RaidAbility> abilities = phase->abilities;
    for (const RaidAbility& ability : abilities) {
        if (RaidAbilitySchedule::FiresOn(ability, turn)) Execute(ability);
    }
    for (const RaidAbility& ability : abilities) {
        if (!RaidAbilitySchedule::WarnsOn(ability, turn)) continue;
        OnTelegraph.Raise(ability.telegraphText);
        Flash(ability.telegraphText);
    }
}

std::vector<std::string> RaidCombatController::FieldedHeroes() const {
    std::vector<std::string> names;
    if (const BattleManager* battle = BattleManager::Instance()) {
        for (const auto& unit : battle->GetPlayerUnits()) {
            if (unit && unit->data && !unit->data->heroName.empty() && !Contains(names, unit->data->heroName))
                names.push_back(unit->data->heroName);
        }
    }
    return names;
}

void RaidCombatController::End(RaidEndReason reason) {
    if (_resolved) return;
    _resolved = true;
    if (!_boss || !_boss->IsAlive()) reason = RaidEndReason::BossDefeated;
    _endReason = reason;
    const int64_t damage = std::max<int64_t>(0, _bossHpAtStart - (_boss ? std::max(0, _boss->currentHP) : 0));
    _fieldedHeroIds = FieldedHeroes();
    const RaidAttemptFacts facts = Facts(reason, damage);
    if (_settles)
        RaidAttemptSettlement::Publish(
            {.success = true, .damageDealt = damage, .bossDefeated = facts.bossDefeated, .message = facts.endReason},
            false);
    Log::Info("[Raid] Attempt ended ({}), damage={}, fieldedHeroes={}", ToString(reason), Grouped(damage),
              _fieldedHeroIds.size());
    try {
        if (reason == RaidEndReason::Retreat || reason == RaidEndReason::TurnLimit) {
            BalanceTelemetry::EndWithResult(reason == RaidEndReason::Retreat ? "retreat" : "turn_limit");
            if (BattleManager* battle = BattleManager::Instance()) battle->ForceEndBattle(false);
        }
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Battle-loop shutdown failed without blocking settlement: {}", fault.what());
    }
    if (!_settles) return;
    if (!RaidAttemptSettlement::AccountIsCurrent(facts)) return;
    RaidAttemptSettlement::Settle(facts, [this] { MarkSubmissionHandoffReady(); });
}

RaidAttemptFacts RaidCombatController::Facts(RaidEndReason reason, int64_t damage) const {
    RaidAttemptFacts facts{.ticket = _attemptTicket,
                           .ownerPlayerId = _attemptOwnerPlayerId,
                           .accountGeneration = _attemptAccountGeneration,
                           .accountBackend = _attemptAccountBackend,
                           .raidBackend = _attemptRaidBackend,
                           .definition = _def,
                           .difficulty = _difficulty,
                           .partyPower = _partyPower,
                           .dynamicDamageCap = _dynamicDamageCap,
                           .startRemainingHp = _startRemainingPoolHP,
                           .startPoolFraction = _startPoolFraction,
                           .fieldedHeroIds = _fieldedHeroIds,
                           .endReason = ToString(reason),
                           .endMessage = EndMessage(reason),
                           .damage = damage,
                           .bossDefeated = reason == RaidEndReason::BossDefeated};
    static_cast<RaidCombatTally&>(facts) = {.bossTurns = _bossTurn,
                                            .phaseReached = _phaseIndex + 1,
                                            .executionCountered = _executionCountered,
                                            .executionUncountered = _executionUncountered,
                                            .healBlockCasts = _healBlockCasts,
                                            .enrageAoeCasts = _enrageAoeCasts,
                                            .attackUpCasts = _attackUpCasts,
                                            .cleanseCasts = _cleanseCasts};
    return facts;
}

}  // namespace qv
