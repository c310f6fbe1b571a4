// One fight, with no window: the two sides and the turn order, who acts, the pace of it on a clock of its own, and
// events that tell everyone else. A fight lasts from a battle's start or a new wave to Victory or Defeat; OnBattleEnded
// follows after a short grace.
//
// Whoever runs a fight moves its clock: the battle scene with each frame's time, a headless run by itself
// (`RunToEnd`). An action resolves whole inside the call that starts it and the waits only set the pace, so a seed
// gives the same fight at any frame rate. Every chance comes from the fight's own stream.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/event.h"
#include "battle/rules/battle_types.h"
#include "battle/rules/fight/fight_chance.h"
#include "battle/rules/fight_replay.h"

namespace qv {

class BattlePresenter;
class BossAbilityRunner;
class HeroSkill;
enum class Element;
struct OwnedHero;
struct PlayerProfile;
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

class Fight {
public:
    static constexpr int MAX_COMBAT_ACTIONS = 500;
    static constexpr float TURN_METER_THRESHOLD = 1000;
    static constexpr float PLAYER_INPUT_LOCK = 0.6f;
    static constexpr int AUTO_RESOLVE_GRACE_FRAMES = 2;
    static constexpr float MIN_TERMINAL_PRESENTATION_GRACE_SECONDS = 0.25f;
    static constexpr float MAX_TERMINAL_PRESENTATION_GRACE_SECONDS = 1;
    // The fastest battle speed that the controls offer.
    static constexpr float FASTEST_SPEED = 2;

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

    Fight();
    Fight(const Fight&) = delete;
    Fight& operator=(const Fight&) = delete;
    virtual ~Fight();

    // Set by whoever runs the fight.
    bool autoAttack = false;
    float speedMultiplier = 1;
    bool raidMode = false;
    // The player whose gear, talents, skill and leader levels the squad fights with. Without one the heroes fight
    // with their bare numbers.
    std::shared_ptr<const PlayerProfile> player;

    // Only the fight writes these. The first unit of a side is its leader.
    BattleState currentState = BattleState::Setup;
    BattleUnits playerUnits;
    BattleUnits enemyUnits;
    BattleUnits turnOrder;  // by base speed, highest first
    int currentTurnIndex = 0;

    // A listener's fault is reported and the fight goes on, but for the events raised directly, where it reaches the
    // caller.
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
    // A hero of the squad has put a skill on cooldown and is about to resolve it; `automatic` on automatic play.
    Event<BattleUnit&, const SkillData&, bool> OnSkillUsed;

    BattlePresenter& Presenter() const { return *_presenter; }
    void SetPresenter(std::shared_ptr<BattlePresenter> presenter);

    // The stream every chance of the fight comes from. A battle start does not seed it again.
    void Seed(uint64_t seed) {
        _seed = seed;
        _chance.Seed(seed);
    }
    uint64_t ChanceSeed() const { return _seed; }
    FightChance& Chance() { return _chance; }

    // The clock. Each call is one step (a frame): waits of a step end at the earliest in the next. Game time paces
    // the turns and stands still in a pause; real time paces the input lock and the end's grace.
    void Advance(double gameSeconds, double realSeconds);
    void Advance(double seconds) { Advance(seconds, seconds); }
    double GameNow() const { return _gameNow; }
    double RealNow() const { return _realNow; }
    // Game time until the loop next moves by itself; 0 when it waits only for the next step. For a hero that waits for
    // the player, the input lock that is left.
    double NextPause() const;
    // Steps the fight on its own clock until OnBattleEnded has been raised for the current wave, each step as long
    // as the next pause, or `stepSeconds` when that is above 0. Throws when the fight waits for a player who is not
    // there.
    void RunToEnd(double stepSeconds = 0);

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
    // Stops the loop where it stands without closing the fight, as a fault inside it would. Only a restart of the
    // loop (the stall watchdog's resume) moves the fight on.
    void Halt();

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
    // True once OnBattleEnded has been raised for the current wave.
    bool EndAnnounced() const { return _completion.dispatched; }

    // The player's turn
    const BattleUnitPtr& SelectedTarget() const { return _selectedTarget; }
    void SelectTarget(BattleUnitPtr unit);
    void ClearSelectedTarget() { SelectTarget(nullptr); }
    // In the arena a taunting defender draws every single-target action.
    BattleUnitPtr ResolvePlayerSingleEnemyTarget(BattleUnitPtr requested) const;
    bool IsPlayerInputReadyForInput() const;
    // True while a hero of the squad waits for the player's command.
    bool AwaitsPlayer() const;
    // Claims the turn for one manual action, which must then resolve at once and end with AfterPlayerAction.
    bool TryConsumePlayerTurn();
    void AfterPlayerAction();
    // The active hero's plain attack, which ends its turn.
    void PlayerAttack(BattleUnitPtr target);
    bool IsResolvingAutoPlayerAction() const { return _autoPlayerActionDepth > 0; }
    void RecordAutoOnPhaseIfNeeded();

    // The squad's skills. The active hero's skill can be used when it is ready and the hero is the squad's.
    bool CanUseSkill(int skillIndex) const;
    // The player's command: a skill that needs no ally chosen, on the selected enemy where it aims at one (or the
    // weakest, when none is selected). False when the turn could not be claimed or the skill not used.
    bool UseSkill(int skillIndex);
    // The player's command for a skill that aims at one ally.
    bool UseSkillOnAlly(int skillIndex, const BattleUnitPtr& ally);
    // Automatic play's use of a skill, which always ends the turn, even when the skill cannot be used.
    void AutoUseSkillIndex(int skillIndex);
    // What the player commanded so far in this battle, and when.
    const FightLog& CommandLog() const { return _log; }
    // Notes that the player left the fight here, as far as the current turn has gone.
    void NoteRetreat();
    // Takes back the retreat noted last, when the player stays in the fight after all.
    void WithdrawRetreat();
    // How far the current action's turn has gone.
    TurnPoint TurnReached() const;

    // Boss abilities, which last until the next battle start.
    void AddBossAbilities(std::shared_ptr<BossAbilityRunner> runner);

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

    // What those who record the fight hear of it. The game's manager passes them on to analytics; a fight with no
    // window keeps them to itself.
    virtual void NoteSkillCast(const BattleUnit& caster, const SkillData& skill, bool automatic) {}
    virtual void NoteNamedCast(const BattleUnit& caster, std::string_view name) {}
    virtual void NoteNamedActionEnded(const BattleUnit& caster) {}
    virtual void NoteSupplementalDamage(const BattleUnit* attacker, const BattleUnit& target, int damage,
                                        std::string_view skillName) {}
    virtual void NoteSupplementalHeal(const BattleUnit& target, int amount) {}

protected:
    struct TurnRecoveryLedger {
        TurnRecoveryPhase phase = TurnRecoveryPhase::Unknown;
        int turn = -1;
        int index = -1;
        BattleUnitPtr unit;

        bool operator==(const TurnRecoveryLedger&) const = default;
    };

    // Hooks for the game's manager, which the rules call at these moments; they do nothing here.
    // Before a battle's units are made.
    virtual void BattleStarting(const std::vector<OwnedHero>& heroes) {}
    virtual void BattleStarted(const std::vector<OwnedHero>& heroes) {}
    virtual void WaveSpawning(const BattleUnits& enemies) {}
    // The loop stopped with the fight it belonged to, or to start again.
    virtual void LoopStopped() {}
    // The fight of a battle start or a wave is over for good: nothing of it may act any more.
    virtual void FightClosed() {}
    virtual void TurnAdvanced() {}
    virtual void LoopFault(std::string_view tag, const std::exception* fault) const {}
    // The action cap ends the fight as a defeat. Logged as a warning here; a fight played again on the service tells
    // its verdict instead, and the service logs it as it logs its other repeated lines.
    virtual void TurnCapReached() const;
    virtual void PhaseReached(std::string_view phase) const {}
    // A turn was closed by the rules for want of an action ("dispatched_turn_settled", "auto_turn_resolved").
    virtual void TurnClosed(std::string_view phase, const BattleUnit* unit, std::string_view reason) const {}
    // A hero of the squad's turn is about to begin, before the fight looks at `autoAttack`.
    virtual void PlayerTurnBeginning(BattleUnit& unit) {}
    // Whether automatic play may use skills: the game's squad uses them through its skill bar.
    virtual bool AutoPlayUsesSkills() const { return true; }

    bool PlayerTurnReady() const { return _playerTurnReady; }
    const TurnRecoveryLedger& Ledger() const { return _ledger; }
    void EnsureTurnRecoveryLedger();
    void RestartLoop(bool settleFirst);
    void ReportBattleLoopFault(std::string_view tag, const std::exception* fault = nullptr) const;

private:
    friend class EnemyTurn;

    struct Completion {
        BattleState state = BattleState::Setup;
        double deadline = std::numeric_limits<double>::infinity();
        bool dispatched = false;
    };

    struct HeldSequence {
        const BattleUnit* attacker;
        const BattleUnit* target;
        AttackPresentationSequence sequence;
    };

    // Where the battle loop stands: the wait it is in, and what it remembers across it.
    enum class LoopStep {
        Stopped,
        Opening,
        Pass,
        Stun,
        ManualWait,
        AutoPause,
        AutoGrace,
        EnemyWindUp,
        EnemyFollowThrough,
        NextFrame,
        Grace
    };
    struct Loop {
        LoopStep step = LoopStep::Stopped;
        int generation = 0;
        BattleUnitPtr unit;
        int turn = 0;
        int frames = 0;
        double deadline = 0;
        bool realTime = false;
        int64_t startFrame = 0;
    };

    // fight.cpp
    void StartBattleCore(const std::vector<OwnedHero>& telemetryHeroes, BattleUnits players, BattleUnits enemies,
                         bool arenaMode, const EncounterRules& encounter);
    void CloseCurrentFight();
    void Enlist(const BattleUnits& units);
    void Release(const BattleUnits& units);
    void LineUp();
    void SetState(BattleState newState);
    bool DispatchBattleCompletionOnce(int expectedGeneration);

    // fight_events.cpp
    FaultHandler Reporter(std::string tag) const;
    void RunReporting(std::string_view tag, const Action& step);
    void InvokeAttackEvent(BattleUnit& attacker, BattleUnit& target, int damage, int hitCount = 1,
                           float hitInterval = 0);
    void AnnounceEnemyBasicAttack(BattleUnit& enemy, BattleUnit& target);
    void AnnounceEnemySkill(BattleUnit& caster, const SkillData& skill, const BattleUnits& targets);
    void AnnounceIfDead(BattleUnit& unit);
    void AnnouncePlayerAction(BattleUnit& unit);

    // fight_loop.cpp
    void BeginLoop();
    void StopLoop();
    void Wait(LoopStep step, double seconds, bool realTime = false);
    bool IsDue() const;
    bool StepLoop();
    bool Pass();
    bool AwaitAutoResolution(int token);
    void EndLoop();
    bool CanFightOn();
    bool BeginTurn(BattleUnit& unit);
    void BeginPlayerTurn(const BattleUnitPtr& unit);
    void BeginEnemyTurn(const BattleUnitPtr& unit);
    void AdvanceTurn();
    void FinishTurn();
    void SetTurnRecoveryPhase(TurnRecoveryPhase phase);
    void SettleDispatchedTurnWithoutReplay(const BattleUnitPtr& unit, std::string_view reason);

    // fight_squad.cpp
    void DispatchAutoAction(BattleUnit& unit, std::string_view faultTag);
    void AutoUseSkillOrAttack(BattleUnit& unit);
    void ResolveStuckAutoTurn(BattleUnit& unit);
    bool UseSkillAtIndex(int skillIndex, bool isAutoBattle);
    bool UseOnOneEnemy(int skillIndex, bool isAutoBattle);
    HeroSkill CommitSkill(int skillIndex, bool automatic);
    void LogCommand(FightCommandKind kind, int slot = 0, int target = -1);
    void LogAutoDecision();

    std::shared_ptr<BattlePresenter> _presenter;
    std::vector<std::shared_ptr<BossAbilityRunner>> _bossAbilities;
    FightChance _chance;
    uint64_t _seed = 1;

    bool _arenaMode = false;
    EncounterRules _encounter;
    int _battleCompletionGeneration = 0;
    Completion _completion;
    TurnRecoveryLedger _ledger;
    std::optional<HeldSequence> _presentationSequence;
    BattleUnitPtr _selectedTarget;

    double _gameNow = 0;
    double _realNow = 0;
    int64_t _frame = 0;
    Loop _loop;
    int _loopToken = 0;

    FightLog _log;
    bool _loggedAuto = false;

    int _turnCounter = 0;
    int _lastStartedTurn = -1;
    int _lastPlayerActionTurn = -1;
    int _autoPlayerActionDepth = 0;
    double _playerInputLockUntil = 0;
    bool _playerTurnReady = false;
    bool _inputArmedPhaseRecorded = false;
    bool _autoOnPhaseRecorded = false;
};

}  // namespace qv
