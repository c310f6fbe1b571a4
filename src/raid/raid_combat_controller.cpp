// The raid's life inside the battle scene: its start, and the end of the attempt, whose damage is settled with the raid
// backend before the lobby opens again.
#include "raid/raid_combat_controller.h"

#include "analytics/balance_telemetry.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "battle/fight/battle_manager.h"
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

// Returns a reference to the pointer itself, so callers can assign through it. It owns nothing;
// OnDestroy and the account reset clear it.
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

// The component is attached to its node before Start runs, because Start publishes it as the live
// controller and hands it to the HUD. An id of "InfernalTitan" names the node
// "RaidCombatController_InfernalTitan".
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
    // Without a battle or a boss no rules were built, so there is no fight to end.
    if (!live || !live->_rules) return false;
    live->_rules->End(RaidEndReason::Retreat);
    return true;
}

// The old account's attempt stops where it stands: it settles nothing for the new one.
void RaidCombatController::ResetForAccountChange() {
    if (RaidCombatController* live = LiveController()) {
        // Set before Abandon, so that Ending and Ended would return at once if it raised them.
        // Disabling the component closes the same two handlers a second way.
        live->_resolved = true;
        if (live->_rules) live->_rules->Abandon();
        live->SetEnabled(false);
    }
    LiveController() = nullptr;
    LastOutcome().reset();
    HasUnseenResult = false;
    // These events are static and outlive any one controller, so the old account's listeners would
    // otherwise stay subscribed.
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

// Needs the definition and boss stored before CopyAttempt, which reads both. The controller is
// made live ahead of the early returns, so Active finds it even without a battle or boss; _rules
// is then null and the getters give their fallback values.
void RaidCombatController::Start(const RaidBossDefinition& definition, std::shared_ptr<BattleUnit> boss) {
    _def = &definition;
    _boss = std::move(boss);
    CopyAttempt();
    LiveController() = this;
    BattleManager* battle = BattleManager::Instance();
    if (!battle) return;
    battle->raidMode = true;
    if (!_boss) return;
    // Uses the difficulty and pool size that CopyAttempt has just settled, so the copy must come
    // first.
    _rules = std::make_unique<RaidFight>(*battle, definition, _boss, _difficulty, _authoritativeMaxPoolHP);
    // Abilities are passed on through this controller's own event, while warnings and phase
    // changes go out through the static ones, which listeners can join before a controller exists.
    _rules->AbilityFired.Subscribe(this, [this](const RaidAbility& ability) { AbilityFired.Raise(ability); });
    _rules->Telegraphed.Subscribe(this, [](const std::string& text) { OnTelegraph.Raise(text); });
    _rules->PhaseChanged.Subscribe(this, [](const RaidPhase& phase, int index) { OnPhaseChanged.Raise(phase, index); });
    _rules->Ending.Subscribe(this, &RaidCombatController::Ending);
    _rules->Ended.Subscribe(this, &RaidCombatController::Ended);
    // The subscription above came after the fight was built, so the opening phase is announced by
    // hand.
    if (const RaidPhase* phase = _rules->ActivePhase()) OnPhaseChanged.Raise(*phase, _rules->PhaseIndex());
    RaidAbilityHud::SpawnFor(this);
}

// Takes a snapshot of the raid context at the start. The context can be cleared or given another
// raid during the fight, and the attempt must still settle with the values it began with.
void RaidCombatController::CopyAttempt() {
    _difficulty = RaidContext::Difficulty() == RaidDifficulty::Hard ? RaidDifficulty::Hard : RaidDifficulty::Normal;
    // A pool size below 1 counts as not given, and the authored one, itself at least 1, takes its
    // place.
    _authoritativeMaxPoolHP = RaidContext::AuthoritativeMaxPoolHP() >= 1 ? RaidContext::AuthoritativeMaxPoolHP()
                                                                         : _def->MaxPoolHPFor(_difficulty);
    _partyPower = RaidContext::PartyPower();
    _dynamicDamageCap = RaidContext::DynamicDamageCap();
    const int64_t bossHp = _boss ? _boss->currentHP : 0;
    // Zero is a real value, an emptied pool, so only a negative one falls back to the boss's
    // current HP.
    _startRemainingPoolHP = RaidContext::StartRemainingPoolHP() >= 0 ? RaidContext::StartRemainingPoolHP() : bossHp;
    _startPoolFraction = RaidContext::StartPoolFraction();
    _attemptTicket = RaidContext::AttemptTicket();
    _attemptOwnerPlayerId = RaidContext::AttemptOwnerPlayerId();
    _attemptAccountGeneration = RaidContext::AttemptAccountGeneration();
    // Both backends are held from the start, so the facts name the ones the attempt began with
    // even if the active ones change.
    _attemptAccountBackend = GameServices::ActiveBackend();
    _attemptRaidBackend = RaidManager::Backend();
    // A negative fraction means none was given. With 36 of 72 million left it becomes 0.5; the
    // casts matter, as integer division would give 0. The clamp keeps a remainder above the
    // maximum at 1.
    if (_startPoolFraction < 0 && _authoritativeMaxPoolHP > 0) {
        _startPoolFraction = std::clamp(
            static_cast<double>(_startRemainingPoolHP) / static_cast<double>(_authoritativeMaxPoolHP), 0.0, 1.0);
    }
}

void RaidCombatController::OnDestroy() {
    // Clears the pointer only if it still names this controller, so the late end of an old one
    // can't unregister its successor.
    if (LiveController() == this) LiveController() = nullptr;
}

std::vector<std::string> RaidCombatController::FieldedHeroes() const {
    std::vector<std::string> names;
    if (const BattleManager* battle = BattleManager::Instance()) {
        for (const auto& unit : battle->GetPlayerUnits()) {
            // Two units of the same hero are listed once, and units without data or a name are
            // left out. The order is that of the player units.
            if (unit && unit->data && !unit->data->heroName.empty() && !Contains(names, unit->data->heroName))
                names.push_back(unit->data->heroName);
        }
    }
    return names;
}

// Before the fight is ended: the result is published at once.
void RaidCombatController::Ending(RaidEndReason reason) {
    // Leaves _resolved unset, because Ended tests the same flag and must still run.
    if (_resolved || !IsActiveAndEnabled()) return;
    const int64_t damage = _rules->Damage();
    // Stored before Facts is called, which copies the member. Ended relies on this list too and
    // doesn't gather it again.
    _fieldedHeroIds = FieldedHeroes();
    const RaidAttemptFacts facts = Facts(reason, damage);
    if (_settles)
        RaidAttemptSettlement::Publish(
            {.success = true, .damageDealt = damage, .bossDefeated = facts.bossDefeated, .message = facts.endReason},
            false);
    Log::Info("[Raid] Attempt ended ({}), damage={}, fieldedHeroes={}", ToString(reason), Grouped(damage),
              _fieldedHeroIds.size());
    // Only a retreat and the turn limit are reported from here; a wipe or a victory passes without
    // a telemetry result.
    if (reason == RaidEndReason::Retreat || reason == RaidEndReason::TurnLimit) {
        BalanceTelemetry::EndWithResult(reason == RaidEndReason::Retreat ? "retreat" : "turn_limit");
    }
}

void RaidCombatController::Ended(RaidEndReason reason) {
    if (_resolved || !IsActiveAndEnabled()) return;
    // Set ahead of the other exits, so a measured attempt or one from another account also counts
    // as resolved and a second end is ignored.
    _resolved = true;
    if (!_settles) return;
    const RaidAttemptFacts facts = Facts(reason, _rules->Damage());
    if (!RaidAttemptSettlement::AccountIsCurrent(facts)) return;
    // The callback writes to this controller, so the controller must still exist when it runs.
    RaidAttemptSettlement::Settle(facts, [this] { MarkSubmissionHandoffReady(); });
}

// Needs _rules, so it may be called only from a fight that was built. Ending and Ended each build
// their own facts, with the damage read at that moment.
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
    if (const BattleManager* battle = BattleManager::Instance()) facts.fightLog = battle->CommandLog();
    // Assigns only the base part of the facts, the ability counts; the fields filled above keep
    // their values.
    static_cast<RaidAbilityCounts&>(facts) = _rules->Counts();
    facts.bossTurns = _rules->BossTurn();
    // Counts phases from 1 for the report: index 0 becomes 1, index 2 becomes 3.
    facts.phaseReached = _rules->PhaseIndex() + 1;
    return facts;
}

}  // namespace qv
