// Runs one fight: owns the two sides and the turn order, decides who acts, and tells everyone else through its events.
// A fight lasts from a battle's start or a new wave to Victory or Defeat; OnBattleEnded follows after a short grace.
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/event.h"
#include "battle/rules/battle_types.h"
#include "engine/scene/singleton.h"

namespace qv {

class BattleInterruption;
class BattlePresenter;
class SkillBar;
class StallWatchdog;
enum class Element;
struct OwnedHero;
struct SkillData;

// How far the current action has come, so that a recovery never runs it twice.
enum class TurnRecoveryPhase { Unknown, BeforeActionDispatch, AwaitingPlayerInput, ActionDispatchStarted, Settled };

struct EncounterRules {
    std::optional<Element> bossElement;
    float bossDamageMultiplier = 1;
    int dungeonWeekIndex = -1;
    bool campaignPressureEnabled = false;
};

// One hit's damage, split over the strikes that show it.
struct AttackPresentationSequence {
    std::vector<int> damagePackets;
    float hitInterval = 0;
};

class BattleManager : public Singleton<BattleManager> {
public:
    static constexpr int MAX_COMBAT_ACTIONS = 500;
    static constexpr float TURN_METER_THRESHOLD = 1000;
    static constexpr float PLAYER_INPUT_LOCK = 0.6f;
    static constexpr int AUTO_RESOLVE_GRACE_FRAMES = 2;
    static constexpr float MIN_TERMINAL_PRESENTATION_GRACE_SECONDS = 0.25f;
    static constexpr float MAX_TERMINAL_PRESENTATION_GRACE_SECONDS = 1;

    static constexpr int ARENA_PRESSURE_START_ACTION = 100;
    static constexpr int ARENA_PRESSURE_STEP_ACTIONS = 25;
    static constexpr int ARENA_PRESSURE_MAX_STACKS = 8;
    static constexpr int ARENA_PRESSURE_DAMAGE_FLOOR_PERCENT_PER_STACK = 1;
    static constexpr int ARENA_PRESSURE_HEAL_REDUCTION_BP_PER_STACK = 1500;
    static constexpr int CAMPAIGN_PRESSURE_START_ACTION = 200;
    static constexpr int CAMPAIGN_PRESSURE_STEP_ACTIONS = 25;
    static constexpr int CAMPAIGN_PRESSURE_MAX_STACKS = 10;
    static constexpr int CAMPAIGN_PRESSURE_DAMAGE_FLOOR_PERCENT_PER_STACK = 1;
    static constexpr int CAMPAIGN_PRESSURE_HEAL_REDUCTION_BP_PER_STACK = 1000;

    BattleManager();
    ~BattleManager() override;

    // Set by the scene and its controls.
    bool autoAttack = false;
    float speedMultiplier = 1;
    bool raidMode = false;
    Ref<SkillBar> skillBar;

    // Only the manager writes these. The first unit of a side is its leader.
    BattleState currentState = BattleState::Setup;
    BattleUnits playerUnits;
    BattleUnits enemyUnits;
    BattleUnits turnOrder;  // by base speed, highest first
    int currentTurnIndex = 0;

    // A listener's fault is reported and the fight goes on, but for the last two events, where it reaches the caller.
    Event<BattleUnit&, BattleUnit&, int> OnAttack;       // attacker, target, health lost
    Event<BattleUnit&, BattleUnit&> OnEnemyBasicAttack;  // before the hit
    // Before the skill resolves: caster, skill, primary target, all targets.
    Event<BattleUnit&, const SkillData&, BattleUnit&, BattleUnits> OnEnemySkillCast;
    Event<BattleUnit&, int> OnHeal;
    Event<BattleUnit&> OnUnitDied;
    Event<BattleUnit&> OnPlayerActionResolved;
    Event<BattleState> OnStateChanged;
    Event<BattleUnit&> OnTurnStart;
    Event<bool> OnBattleEnded;  // victory; once for each wave
    Event<> OnBattleStarted;
    Event<BattleUnitPtr> OnSelectedTargetChanged;

    BattlePresenter& Presenter() const { return *_presenter; }
    void SetPresenter(std::shared_ptr<BattlePresenter> presenter);

    // Starting and ending
    void StartBattle(const std::vector<OwnedHero>& heroes, const BattleUnits& enemies,
                     const EncounterRules& encounter = {});
    // With a team that is not valid nothing changes, and `error` says why.
    bool TryStartArenaBattle(const BattleUnits& authoritativePlayers, const BattleUnits& authoritativeDefenders,
                             const std::vector<OwnedHero>& telemetryHeroes, std::string& error);
    void StartNextWave(BattleUnits newEnemies);
    void ForceEndBattle(bool asVictory);
    // For a scene that cannot go on: a defeat, which OnBattleEnded reports after the grace.
    void AbortBattleForClientFault(std::string_view reason);
    void CheckBattleEnd();

    // The fight as it stands
    static bool IsTerminalState(BattleState state);
    bool IsOver() const { return IsTerminalState(currentState); }
    // Grows with every action and every new wave.
    int TurnCount() const { return _turnCounter; }
    bool ArenaMode() const { return _arenaMode; }
    bool CampaignPressureEnabled() const { return _encounter.campaignPressureEnabled; }
    std::optional<Element> ActiveEncounterBossElement() const { return _encounter.bossElement; }
    float ActiveEncounterBossDamageMultiplier() const { return _encounter.bossDamageMultiplier; }
    int ActiveEncounterDungeonWeekIndex() const { return _encounter.dungeonWeekIndex; }
    const BattleUnits& GetPlayerUnits() const { return playerUnits; }
    const BattleUnits& GetEnemyUnits() const { return enemyUnits; }
    // Null before the first battle.
    BattleUnitPtr GetActiveUnit() const;
    // The next actors, the active one first. A unit may appear several times.
    BattleUnits GetTurnOrderPreview(int count) const;
    static float GetMeterTickFromSpeed(float effectiveSpeed);

    // The player's turn
    const BattleUnitPtr& SelectedTarget() const { return _selectedTarget; }
    void SelectTarget(BattleUnitPtr unit);
    void ClearSelectedTarget() { SelectTarget(nullptr); }
    // In the arena a taunting defender draws every single-target action.
    BattleUnitPtr ResolvePlayerSingleEnemyTarget(BattleUnitPtr requested) const;
    bool IsPlayerInputReadyForInput() const;
    // Claims the turn for one manual action, which must then resolve at once and end with AfterPlayerAction.
    bool TryConsumePlayerTurn();
    void AfterPlayerAction();
    // The active hero's plain attack, which ends its turn.
    void PlayerAttack(BattleUnitPtr target);
    bool IsResolvingAutoPlayerAction() const { return _autoPlayerActionDepth > 0; }
    void RecordAutoOnPhaseIfNeeded();

    // Reporting what a skill or an ability has done. A reported hit may end the fight.
    void TriggerAttackEvent(BattleUnit& attacker, BattleUnit& target, int damage);
    void TriggerAttackSequenceEvent(BattleUnit& attacker, BattleUnit& target, int damage, int hitCount,
                                    float hitInterval);
    void TriggerHealEvent(BattleUnit& target, int healAmount);
    // For a listener of OnAttack: the strikes of the hit being raised, if it has several. Only the first to ask gets
    // them.
    std::optional<AttackPresentationSequence> TryConsumeAttackPresentationSequence(const BattleUnit& attacker,
                                                                                   const BattleUnit& target);
    static std::vector<int> BuildAttackPresentationPackets(int totalDamage, int hitCount);

    // Pressure, by the action counter
    static int ArenaPressureStacksAtAction(int action);
    static int ApplyArenaDirectDamagePressure(int mitigatedDamage, int targetMaxHp, int action);
    static int ApplyArenaHealingPressure(int amount, int action);
    static int CampaignPressureStacksAtAction(int action);
    static int ApplyCampaignEnemyDirectDamagePressure(int mitigatedDamage, int targetMaxHp, int action);
    static int ApplyCampaignPlayerHealingPressure(int amount, int action);

protected:
    void OnCreate() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

private:
    friend class EnemyTurn;
    friend class StallWatchdog;

    struct TurnRecoveryLedger {
        TurnRecoveryPhase phase = TurnRecoveryPhase::Unknown;
        int turn = -1;
        int index = -1;
        BattleUnitPtr unit;

        bool operator==(const TurnRecoveryLedger&) const = default;
    };

    struct Completion {
        BattleState state = BattleState::Setup;
        float deadline = std::numeric_limits<float>::infinity();
        bool dispatched = false;
    };

    struct HeldSequence {
        const BattleUnit* attacker;
        const BattleUnit* target;
        AttackPresentationSequence sequence;
    };

    // battle_manager.cpp
    void StartBattleCore(const std::vector<OwnedHero>& telemetryHeroes, BattleUnits players, BattleUnits enemies,
                         bool arenaMode, const EncounterRules& encounter);
    void CloseCurrentFight();
    void LineUp();
    void BeginLoop();
    void SetState(BattleState newState);
    bool DispatchBattleCompletionOnce(int expectedGeneration);

    // battle_manager_events.cpp
    void ReportBattleLoopFault(std::string_view tag, const std::exception* fault = nullptr) const;
    FaultHandler Reporter(std::string tag) const;
    void RunReporting(std::string_view tag, const Action& step);
    void InvokeAttackEvent(BattleUnit& attacker, BattleUnit& target, int damage, int hitCount = 1,
                           float hitInterval = 0);
    void AnnounceEnemyBasicAttack(BattleUnit& enemy, BattleUnit& target);
    void AnnounceEnemySkill(BattleUnit& caster, const SkillData& skill, const BattleUnits& targets);
    void AnnounceIfDead(BattleUnit& unit);
    void AnnouncePlayerAction(BattleUnit& unit);

    // battle_manager_loop.cpp
    Routine RunBattle();
    Wait Pause(float secondsAtNormalSpeed) const;
    bool CanFightOn();
    bool BeginTurn(BattleUnit& unit);
    Routine SitOutStun(BattleUnitPtr unit);
    Routine PlayEnemyTurn(BattleUnitPtr unit);
    void AdvanceTurn();
    void FinishTurn();
    void SetTurnRecoveryPhase(TurnRecoveryPhase phase);
    void EnsureTurnRecoveryLedger();
    void SettleDispatchedTurnWithoutReplay(const BattleUnitPtr& unit, std::string_view reason);
    void RestartLoop(bool settleFirst);

    // battle_manager_player.cpp
    Routine PlayPlayerTurn(BattleUnitPtr unit);
    Routine AwaitManualAction(BattleUnitPtr unit);
    Routine PlayAutomatically(BattleUnitPtr unit);
    void DispatchAutoAction(BattleUnit& unit, std::string_view faultTag);
    void AutoUseSkillOrAttack(BattleUnit& unit);
    void ResolveStuckAutoTurn(BattleUnit& unit);

    std::shared_ptr<BattlePresenter> _presenter;
    std::shared_ptr<StallWatchdog> _watchdog;
    std::shared_ptr<BattleInterruption> _interruption;

    bool _arenaMode = false;
    EncounterRules _encounter;
    int _battleCompletionGeneration = 0;
    Completion _completion;
    TurnRecoveryLedger _ledger;
    std::optional<HeldSequence> _presentationSequence;
    BattleUnitPtr _selectedTarget;

    int _turnCounter = 0;
    int _lastStartedTurn = -1;
    int _lastPlayerActionTurn = -1;
    int _autoPlayerActionDepth = 0;
    float _playerInputLockUntil = 0;
    bool _playerTurnReady = false;
    bool _inputArmedPhaseRecorded = false;
    bool _autoOnPhaseRecorded = false;
};

}  // namespace qv
