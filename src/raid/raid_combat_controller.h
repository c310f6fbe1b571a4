// The raid beside the battle: its rules (`RaidFight`) in the scene's fight, with warnings ahead of the boss's abilities
// on the screen, and the attempt settled with the raid backend once it ends. It never clips damage: whoever settles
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
#include "raid/rules/raid_fight.h"
#include "raid/rules/raid_records.h"

namespace qv {

class BattleUnit;
class IBackendService;
class IRaidBackend;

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
    // Null without a boss.
    const RaidFight* Rules() const { return _rules.get(); }
    // The phase for the pool as it stands; null without a definition, a boss or phases.
    const RaidPhase* ActivePhase() const { return _rules ? _rules->ActivePhase() : nullptr; }
    int TurnsUntilFire(const RaidAbility* ability) const { return _rules ? _rules->TurnsUntilFire(ability) : -1; }
    bool IsExecutionBreakOpportunity(const BattleUnit& unit) const {
        return _rules && _rules->IsExecutionBreakOpportunity(unit);
    }
    int BossTurn() const { return _rules ? _rules->BossTurn() : 0; }
    int CurrentPhaseBossTurn() const { return _rules ? _rules->CurrentPhaseBossTurn() : 0; }
    bool ExecutionCountered() const { return _rules && _rules->ExecutionCountered(); }
    bool ExecutionOpportunityFailedWithReadyBreak() const {
        return _rules && _rules->ExecutionOpportunityFailedWithReadyBreak();
    }
    int ExecutionsCountered() const { return _rules ? _rules->Counts().executionCountered : 0; }
    int ExecutionsUncountered() const { return _rules ? _rules->Counts().executionUncountered : 0; }
    static bool FiresOn(const RaidAbility& ability, int phaseTurn);
    float PoolFraction() const { return _rules ? _rules->PoolFraction() : 0; }
    bool Resolved() const { return _resolved || (_rules && _rules->Resolved()); }
    // The attempt has staged its submission, or tried to: its journal is the raid facade's from now on.
    bool SubmissionHandoffReady() const { return _submissionHandoffReady; }
    void MarkSubmissionHandoffReady() { _submissionHandoffReady = true; }
    std::optional<RaidEndReason> EndReason() const { return _rules ? _rules->EndReason() : std::nullopt; }

protected:
    void OnDestroy() override;

private:
    void Start(const RaidBossDefinition& definition, std::shared_ptr<BattleUnit> boss);
    void CopyAttempt();
    void Ending(RaidEndReason reason);
    void Ended(RaidEndReason reason);
    std::vector<std::string> FieldedHeroes() const;
    RaidAttemptFacts Facts(RaidEndReason reason, int64_t damage) const;

    const RaidBossDefinition* _def = nullptr;
    std::shared_ptr<BattleUnit> _boss;
    std::unique_ptr<RaidFight> _rules;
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
    bool _resolved = false;
    bool _settles = true;
    RaidDifficulty _difficulty = RaidDifficulty::Normal;
    int64_t _authoritativeMaxPoolHP = 0;
};

}  // namespace qv
