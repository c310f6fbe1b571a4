// The raid beside the battle: the boss's hit points are the guild's pool, its phases follow the pool down, its
// abilities fire on the boss's turns with warnings ahead of them, a hero may answer its Devour in the execution
// window, and the attempt ends on a fall, a wipe, the turn limit or a retreat. It never clips damage: whoever settles
// the attempt applies the caps.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/event.h"
#include "engine/async/task.h"
#include "engine/scene/component.h"
#include "raid/raid_attempt_settlement.h"
#include "raid/raid_boss_definition.h"
#include "raid/rules/raid_execution_window.h"
#include "raid/rules/raid_records.h"

namespace qv {

class BattleUnit;
class IBackendService;
class IRaidBackend;

QV_ENUM(RaidEndReason, TurnLimit, TeamWipe, BossDefeated, Retreat);

class RaidCombatController : public Component {
public:
    QV_RECORD()

    // Once the battle manager has started the fight.
    static RaidCombatController& Begin(const RaidBossDefinition& definition, std::shared_ptr<BattleUnit> boss);
    // The live controller, or null.
    static RaidCombatController* Active();
    static void ResetForAccountChange();
    // Ends the live attempt as a retreat: true when it is now or already over, false without a live one.
    static bool Retreat();
    // The outcome of the latest attempt.
    static std::optional<RaidAttemptOutcome>& LastOutcome();
    // The lobby has yet to show LastOutcome.
    static inline bool HasUnseenResult = false;

    // A simulated fight: the attempt ends as usual but settles nothing and opens no lobby.
    void MeasureOnly() { _settles = false; }

    static inline Event<const std::string&> OnTelegraph;
    static inline Event<const RaidPhase&, int> OnPhaseChanged;
    static inline Event<const RaidAttemptOutcome&> OnAttemptResolved;
    Event<const RaidAbility&> AbilityFired;

    const std::shared_ptr<BattleUnit>& Boss() const { return _boss; }
    const RaidBossDefinition* Definition() const { return _def; }
    // The phase for the pool as it stands; null without a definition, a boss or phases.
    const RaidPhase* ActivePhase() const;
    int TurnsUntilFire(const RaidAbility* ability) const;
    bool IsExecutionBreakOpportunity(const BattleUnit& unit) const;
    int BossTurn() const { return _bossTurn; }
    int CurrentPhaseBossTurn() const { return std::max(0, _bossTurn - _phaseEnteredAtBossTurn); }
    bool ExecutionCountered() const { return _window.BreakLanded(); }
    bool ExecutionOpportunityFailedWithReadyBreak() const { return _window.FailedWithReadyBreak(); }
    int ExecutionsCountered() const { return _executionCountered; }
    int ExecutionsUncountered() const { return _executionUncountered; }
    static bool FiresOn(const RaidAbility& ability, int phaseTurn);
    float PoolFraction() const;
    bool Resolved() const { return _resolved; }
    // The attempt has staged its submission, or tried to: its journal is the raid facade's from now on.
    bool SubmissionHandoffReady() const { return _submissionHandoffReady; }
    void MarkSubmissionHandoffReady() { _submissionHandoffReady = true; }
    std::optional<RaidEndReason> EndReason() const { return _resolved ? std::optional(_endReason) : std::nullopt; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Start(const RaidBossDefinition& definition, std::shared_ptr<BattleUnit> boss);
    void CopyAttempt();
    void ApplyPhase(bool announce);
    void TurnStarted(BattleUnit& unit);
    void BossTurnStarted();
    void Flash(const std::string& text) const;

    // The boss's abilities and the execution window.
    void Execute(const RaidAbility& ability);
    void RunMechanic(const RaidAbility& ability);
    void Devour();
    void Cinderburst(const RaidAbility& ability);
    void SealHealing(const RaidAbility& ability);
    void Empower(const RaidAbility& ability);
    void Purge();
    void TrackBreakOpportunity(BattleUnit& unit);
    void Attacked(BattleUnit& attacker, BattleUnit& target);
    void PlayerActionResolved(BattleUnit& actor);
    int ShedBreaks();

    void End(RaidEndReason reason);
    std::vector<std::string> FieldedHeroes() const;
    RaidAttemptFacts Facts(RaidEndReason reason, int64_t damage) const;

    const RaidBossDefinition* _def = nullptr;
    std::shared_ptr<BattleUnit> _boss;
    int64_t _bossHpAtStart = 0;
    int64_t _partyPower = 0;
    int64_t _dynamicDamageCap = 0;
    int64_t _startRemainingPoolHP = 0;
    double _startPoolFraction = -1;
    std::string _attemptTicket;
    std::string _attemptOwnerPlayerId;
    int64_t _attemptAccountGeneration = 0;
    std::shared_ptr<IBackendService> _attemptAccountBackend;
    std::shared_ptr<IRaidBackend> _attemptRaidBackend;
    bool _submissionHandoffReady = false;
    std::vector<std::string> _fieldedHeroIds;
    int _bossTurn = 0;
    int _phaseIndex = -1;
    int _phaseEnteredAtBossTurn = 0;
    int _executionCountered = 0;
    int _executionUncountered = 0;
    int _healBlockCasts = 0;
    int _enrageAoeCasts = 0;
    int _attackUpCasts = 0;
    int _cleanseCasts = 0;
    RaidExecutionWindow _window;
    const BattleUnit* _executionReadyBreakActor = nullptr;
    RaidEndReason _endReason = RaidEndReason::TurnLimit;
    bool _resolved = false;
    bool _settles = true;
    RaidDifficulty _difficulty = RaidDifficulty::Normal;
    int64_t _authoritativeMaxPoolHP = 0;
    int _attemptTurnLimit = 1;
};

}  // namespace qv
