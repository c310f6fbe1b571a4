// The turns of the player's squad, by the player's command or on automatic play, and the log of those commands.
#include "base/collections.h"
#include "base/log.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/fight.h"
#include "battle/rules/fight/hero_skill.h"
#include "battle/rules/fight/skill_choice.h"
#include "battle/rules/fight/targeting.h"
#include "core/definitions/skill_data.h"

namespace qv {
namespace {

// Compares pointers, not contents, and gives -1 for a unit that is not on this side.
int PlaceOf(const BattleUnits& side, const BattleUnitPtr& unit) {
    const auto found = std::find(side.begin(), side.end(), unit);
    return found == side.end() ? -1 : static_cast<int>(found - side.begin());
}

}  // namespace

// The phase is set before the action runs, so a loop that comes back to this turn settles it
// instead of acting twice. RunReporting catches a failing action's std::exception, so the depth
// still comes back down.
void Fight::DispatchAutoAction(BattleUnit& unit, std::string_view faultTag) {
    SetTurnRecoveryPhase(TurnRecoveryPhase::ActionDispatchStarted);
    LogAutoDecision();
    ++_autoPlayerActionDepth;
    RunReporting(faultTag, [&] { AutoUseSkillOrAttack(unit); });
    --_autoPlayerActionDepth;
}

void Fight::AutoUseSkillOrAttack(BattleUnit& unit) {
    // An index of -1 stands for the basic attack, both when automatic play leaves skills alone and
    // when no skill is chosen.
    const int skillIndex = AutoPlayUsesSkills() ? ChooseAutoplaySkill(unit, playerUnits) : -1;
    if (skillIndex >= 0) {
        AutoUseSkillIndex(skillIndex);
    } else {
        PlayerAttack(PickLowestCurrentHp(enemyUnits));
    }
}

// Reached when the grace frames have run out and the turn counter has not moved. It ticks the
// unit's status durations as an action would, then finishes the turn so that the loop cannot hang
// on it.
void Fight::ResolveStuckAutoTurn(BattleUnit& unit) {
    Log::Warning("[BattleManager] auto turn produced no action — resolving it. unit={} turn={} state={} speed={}x",
                 unit.unitName, _turnCounter, currentState, speedMultiplier);
    TurnClosed("auto_turn_resolved", &unit, "advance");
    _playerTurnReady = false;
    if (unit.IsAlive()) unit.TickStatusDurations();
    FinishTurn();
}

void Fight::RecordAutoOnPhaseIfNeeded() {
    // The flag is touched only while automatic play is on, so the phase is recorded at the first
    // player turn that begins that way, and once.
    if (autoAttack && !std::exchange(_autoOnPhaseRecorded, true)) PhaseReached("auto_on");
}

// The last condition refuses a second command in the same turn even after the input lock has run
// out, since TryConsumePlayerTurn notes the turn it was given for.
bool Fight::IsPlayerInputReadyForInput() const {
    return currentState == BattleState::PlayerTurn && _playerTurnReady && _realNow >= _playerInputLockUntil &&
           _turnCounter != _lastPlayerActionTurn;
}

// Becomes false as soon as a command is dispatched, because the ledger's phase changes before the
// loop leaves its wait. NextPause and RunToEnd rely on it to tell a waiting fight from a moving
// one.
bool Fight::AwaitsPlayer() const {
    return _loop.step == LoopStep::ManualWait && !IsOver() && _turnCounter == _loop.turn &&
           _ledger.phase == TurnRecoveryPhase::AwaitingPlayerInput;
}

// Claims the turn before any effect is carried out, so a listener that sends another command
// during the action is refused. Callers make their own checks first, because a successful claim is
// not undone here.
bool Fight::TryConsumePlayerTurn() {
    if (!IsPlayerInputReadyForInput()) return false;
    _playerTurnReady = false;
    _lastPlayerActionTurn = _turnCounter;
    _playerInputLockUntil = _realNow + PLAYER_INPUT_LOCK;
    SetTurnRecoveryPhase(TurnRecoveryPhase::ActionDispatchStarted);
    return true;
}

// Ends a turn spent on a skill. Cooldowns are not ticked here; HeroSkill::EndTurn does that
// beforehand. The end of the fight is checked before the turn moves on, so a won fight keeps its
// turn counter.
void Fight::AfterPlayerAction() {
    _playerInputLockUntil = _realNow + PLAYER_INPUT_LOCK;
    if (const BattleUnitPtr unit = GetActiveUnit()) {
        if (unit->IsPlayer()) AnnouncePlayerAction(*unit);
        if (unit->IsAlive()) unit->TickStatusDurations();
    }
    CheckBattleEnd();
    if (currentState == BattleState::PlayerTurn) AdvanceTurn();
}

void Fight::PlayerAttack(BattleUnitPtr target) {
    const BattleUnitPtr attacker = GetActiveUnit();
    if (currentState != BattleState::PlayerTurn || !attacker || !attacker->IsPlayer()) return;
    // Giving up here leaves the turn unspent. On automatic play the loop then closes it through
    // ResolveStuckAutoTurn.
    target = ResolvePlayerSingleEnemyTarget(target);
    if (!target || !target->IsAlive()) return;

    SetTurnRecoveryPhase(TurnRecoveryPhase::ActionDispatchStarted);
    // The damage lands while the arguments are evaluated, so listeners already see the target's
    // reduced health. InvokeAttackEvent does not announce a death, which is why that follows
    // separately below.
    InvokeAttackEvent(*attacker, *target, target->TakeDamage(attacker->EffectiveAttack(), *attacker));
    AnnouncePlayerAction(*attacker);
    attacker->TickCooldowns();
    attacker->TickStatusDurations();
    AnnounceIfDead(*target);
    FinishTurn();
}

void Fight::SelectTarget(BattleUnitPtr unit) {
    // Resolving comes before the comparison, so in the arena tapping another enemy while a taunter
    // stands selects the taunter, and raises nothing if it was selected already.
    if (unit && !unit->IsPlayer()) unit = ResolvePlayerSingleEnemyTarget(unit);
    if (unit == _selectedTarget) return;
    _selectedTarget = unit && unit->IsAlive() ? unit : nullptr;
    OnSelectedTargetChanged.RaiseOrThrow(BattleUnitPtr(_selectedTarget));
}

// Outside the arena the request comes back unchanged, even when null or dead, so callers must
// check it. In the arena a taunter comes first, then a living enemy that was asked for, then the
// enemy with the lowest health.
BattleUnitPtr Fight::ResolvePlayerSingleEnemyTarget(BattleUnitPtr requested) const {
    if (!_arenaMode) return requested;
    if (BattleUnitPtr taunter = PickLowestHpTaunter(enemyUnits)) return taunter;
    return requested && requested->IsAlive() && !requested->IsPlayer() ? requested : PickLowestCurrentHp(enemyUnits);
}

bool Fight::CanUseSkill(int skillIndex) const {
    const BattleUnitPtr active = GetActiveUnit();
    return currentState == BattleState::PlayerTurn && active && active->IsPlayer() && active->CanUseSkill(skillIndex);
}

bool Fight::UseSkill(int skillIndex) {
    if (!CanUseSkill(skillIndex)) return false;
    BattleUnit& caster = *GetActiveUnit();
    const SkillData& skill = *caster.GetSkill(skillIndex);
    // The target type is tested first, so a skill that needs a chosen ally is turned down without
    // using up the turn.
    if (skill.targetType == TargetType::SingleAlly || !TryConsumePlayerTurn()) return false;
    NoteSkillCast(caster, skill, false);
    return UseSkillAtIndex(skillIndex, false);
}

bool Fight::UseSkillOnAlly(int skillIndex, const BattleUnitPtr& ally) {
    if (!CanUseSkill(skillIndex)) return false;
    BattleUnit& caster = *GetActiveUnit();
    const SkillData& skill = *caster.GetSkill(skillIndex);
    if (skill.targetType != TargetType::SingleAlly || !ally || !ally->IsAlive() || !ally->IsPlayer()) return false;
    if (!TryConsumePlayerTurn()) return false;
    // Logged here because CommitSkill does not know the chosen ally and leaves single-target
    // skills to their callers.
    LogCommand(FightCommandKind::Skill, skillIndex, PlaceOf(playerUnits, ally));
    NoteSkillCast(caster, skill, false);
    CommitSkill(skillIndex, false).UseSingleAllySkill(ally);
    return true;
}

void Fight::AutoUseSkillIndex(int skillIndex) {
    if (CanUseSkill(skillIndex)) {
        BattleUnit& caster = *GetActiveUnit();
        NoteSkillCast(caster, *caster.GetSkill(skillIndex), true);
        // A skill that went off has already ended the turn through HeroSkill; going on to
        // AfterPlayerAction would advance it twice. A skill that is unusable or finds no target
        // still costs the turn.
        if (UseSkillAtIndex(skillIndex, true)) return;
    }
    AfterPlayerAction();
}

// False when the skill found nobody to aim at.
bool Fight::UseSkillAtIndex(int skillIndex, bool isAutoBattle) {
    const BattleUnitPtr caster = GetActiveUnit();
    switch (caster->GetSkill(skillIndex)->targetType) {
        case TargetType::SingleEnemy: return UseOnOneEnemy(skillIndex, isAutoBattle);
        case TargetType::AllEnemies: CommitSkill(skillIndex, isAutoBattle).UseSkillOnAllEnemies(); break;
        case TargetType::Self: CommitSkill(skillIndex, isAutoBattle).UseSkillOnSelf(); break;
        case TargetType::AllAllies: CommitSkill(skillIndex, isAutoBattle).UseSkillOnAllAllies(); break;
        case TargetType::SingleAlly: {
            const BattleUnitPtr ally = PickLowestHPAlly(playerUnits);
            // The target is looked for before the commit, so a skill with nobody to aim at is
            // never committed.
            if (!ally) return false;
            CommitSkill(skillIndex, isAutoBattle).UseSingleAllySkill(ally);
        }
    }
    return true;
}

bool Fight::UseOnOneEnemy(int skillIndex, bool isAutoBattle) {
    // Automatic play ignores the player's selection. A manual cast falls back to the enemy with
    // the lowest health when the selection is empty, dead or on the player's side.
    BattleUnitPtr target = isAutoBattle ? nullptr : _selectedTarget;
    if (!target || !target->IsAlive() || target->IsPlayer()) target = PickLowestCurrentHp(enemyUnits);
    target = ResolvePlayerSingleEnemyTarget(target);
    if (!target) return false;
    // Logged after resolving, so the entry holds the place of the enemy actually hit and not the
    // one first selected.
    if (!isAutoBattle) LogCommand(FightCommandKind::Skill, skillIndex, PlaceOf(enemyUnits, target));
    CommitSkill(skillIndex, isAutoBattle).UseSingleTargetSkill(target);
    ClearSelectedTarget();
    return true;
}

HeroSkill Fight::CommitSkill(int skillIndex, bool automatic) {
    BattleUnit& caster = *GetActiveUnit();
    const SkillCast cast = SkillCast::Commit(caster, skillIndex);
    // Skills without a single target have no place to record, so their manual casts are logged
    // here, before listeners hear of them.
    if (!automatic && cast.skill.targetType != TargetType::SingleEnemy &&
        cast.skill.targetType != TargetType::SingleAlly) {
        LogCommand(FightCommandKind::Skill, skillIndex);
    }
    OnSkillUsed.Raise(caster, cast.skill, automatic);
    return HeroSkill(*this, cast);
}

// A manual command after automatic play first notes that automatic play ended.
void Fight::LogCommand(FightCommandKind kind, int slot, int target) {
    // If automatic play was logged from action 4 and the player casts at action 7, the log gains
    // AutoOff at 7 and then Skill at 7. Other kinds of command leave the flag alone.
    if (kind == FightCommandKind::Skill && std::exchange(_loggedAuto, false)) {
        _log.commands.push_back({.kind = FightCommandKind::AutoOff, .action = _turnCounter});
    }
    _log.commands.push_back({.kind = kind, .action = _turnCounter, .slot = slot, .target = target});
}

// The log holds what decided each action: the player's command, or automatic play from where it began.
void Fight::LogAutoDecision() {
    // One entry covers a whole stretch: automatic actions at 3, 4 and 5 log a single AutoOn at 3.
    if (std::exchange(_loggedAuto, true)) return;
    _log.commands.push_back({.kind = FightCommandKind::AutoOn, .action = _turnCounter});
}

void Fight::NoteRetreat() {
    if (IsOver()) return;
    // The turn counter alone cannot tell whether the current turn had begun or acted when the
    // player left, so the point is stored with it.
    _log.commands.push_back({.kind = FightCommandKind::Retreat, .action = _turnCounter, .point = TurnReached()});
}

void Fight::WithdrawRetreat() {
    // Only a retreat that is still the last entry is removed, so a call without one leaves the log
    // as it is.
    if (!_log.commands.empty() && _log.commands.back().kind == FightCommandKind::Retreat) _log.commands.pop_back();
}

TurnPoint Fight::TurnReached() const {
    // BeginTurn notes the turn as started before its status effects tick, so a retreat during
    // those ticks already counts as Begun. The ledger's own turn is compared as well, so that a
    // phase left from an earlier turn is not taken for this one.
    if (_lastStartedTurn != _turnCounter) return TurnPoint::NotBegun;
    return _ledger.turn == _turnCounter && _ledger.phase == TurnRecoveryPhase::ActionDispatchStarted ? TurnPoint::Acted
                                                                                                     : TurnPoint::Begun;
}

}  // namespace qv
