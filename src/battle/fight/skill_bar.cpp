#include "battle/fight/skill_bar.h"

#include "analytics/balance_telemetry.h"
#include "base/log.h"
#include "battle/fight/battle_manager.h"
#include "battle/fight/battle_unit.h"
#include "battle/fight/hero_skill.h"
#include "battle/fight/targeting.h"
#include "battle/scene/defeat_reason.h"
#include "core/definitions/skill_data.h"
#include "progression/mission_tracker.h"
#include "tutorial/tutorial_popup.h"

namespace qv {

void SkillBar::OnFirstFrame() {
    _battle = BattleManager::Instance();
    if (!_battle) return;
    _battle->OnTurnStart.Subscribe(this, &SkillBar::OnTurnStart);
    _battle->skillBar = this;
}

void SkillBar::Update() {
    SyncActiveUnitFromBattleManager();
    UpdateSlotInputAllowed();
}

std::optional<SkillBar::Slot> SkillBar::GetSlot(int skillIndex) const {
    const SkillData* skill = _activeUnit && _activeUnit->IsPlayer() ? _activeUnit->GetSkill(skillIndex) : nullptr;
    if (!skill) return std::nullopt;
    const int level = std::max(1, GetSkillLevel(*_activeUnit, skillIndex));
    return Slot{skill, level, _activeUnit->skillCooldowns[skillIndex], std::max(1, skill->GetEffectiveCooldown(level))};
}

std::string SkillBar::TargetingHint() const { return IsAwaitingAllyTap() ? "Tap an ally to heal" : ""; }

void SkillBar::OnSkillClicked(int skillIndex) {
    if (!CanUse(skillIndex)) return;
    const SkillData& skill = *_activeUnit->GetSkill(skillIndex);
    // The turn is claimed only when the ally is tapped.
    if (skill.targetType == TargetType::SingleAlly) return SetPendingAllySkill(skillIndex);
    if (!_battle->TryConsumePlayerTurn()) return;
    BalanceTelemetry::RecordSkillCast(*_activeUnit, skill, false);
    UseSkillAtIndex(skillIndex, false);
}

void SkillBar::AutoUseSkillIndex(int skillIndex) {
    if (CanUse(skillIndex)) {
        BalanceTelemetry::RecordSkillCast(*_activeUnit, *_activeUnit->GetSkill(skillIndex), true);
        if (UseSkillAtIndex(skillIndex, true)) return;
    }
    if (_battle) _battle->AfterPlayerAction();
}

bool SkillBar::TryUseSkillOnAlly(const BattleUnitPtr& ally) {
    const auto refuse = [](const char* warning) {
        Log::Warning("{}", warning);
        return false;
    };
    if (!IsAwaitingAllyTap()) return refuse("  → BAIL: pending<0");
    if (!_activeUnit || !_activeUnit->data) return refuse("  → BAIL: _activeUnit/data null");
    if (!ally || !ally->IsAlive() || !ally->IsPlayer()) return refuse("  → BAIL: ally invalid");
    if (!_battle->TryConsumePlayerTurn()) return false;

    const int skillIndex = _pendingAllySkillIndex;
    SetPendingAllySkill(-1);
    BalanceTelemetry::RecordSkillCast(*_activeUnit, *_activeUnit->GetSkill(skillIndex), false);
    CommitSkill(skillIndex).UseSingleAllySkill(ally);
    return true;
}

bool SkillBar::CanUse(int skillIndex) {
    SyncActiveUnitFromBattleManager();
    return _battle && _activeUnit && _activeUnit->IsPlayer() && _activeUnit->CanUseSkill(skillIndex);
}

// False when the skill found nobody to aim at.
bool SkillBar::UseSkillAtIndex(int skillIndex, bool isAutoBattle) {
    SetPendingAllySkill(-1);
    switch (_activeUnit->GetSkill(skillIndex)->targetType) {
        case TargetType::SingleEnemy: return UseOnOneEnemy(skillIndex, isAutoBattle);
        case TargetType::AllEnemies: CommitSkill(skillIndex).UseSkillOnAllEnemies(); break;
        case TargetType::Self: CommitSkill(skillIndex).UseSkillOnSelf(); break;
        case TargetType::AllAllies: CommitSkill(skillIndex).UseSkillOnAllAllies(); break;
        case TargetType::SingleAlly: {
            const BattleUnitPtr ally = PickLowestHPAlly(_battle->playerUnits);
            if (!ally) return false;
            CommitSkill(skillIndex).UseSingleAllySkill(ally);
        }
    }
    return true;
}

bool SkillBar::UseOnOneEnemy(int skillIndex, bool isAutoBattle) {
    BattleUnitPtr target = isAutoBattle ? nullptr : _battle->SelectedTarget();
    if (!target || !target->IsAlive() || target->IsPlayer()) target = PickLowestCurrentHp(_battle->enemyUnits);
    target = _battle->ResolvePlayerSingleEnemyTarget(target);
    if (!target) return false;
    CommitSkill(skillIndex).UseSingleTargetSkill(target);
    _battle->ClearSelectedTarget();
    return true;
}

HeroSkill SkillBar::CommitSkill(int skillIndex) {
    MissionTracker::OnEvent(MissionEvent::SkillUsed, 1);
    TutorialPopup::NotifyAction("skill_use");
    const SkillCast cast = SkillCast::Commit(*_activeUnit, skillIndex);
    DefeatReason::NoteAction(cast.skill);
    OnDisplayChanged.Raise();
    return HeroSkill(*_battle, cast);
}

void SkillBar::OnTurnStart(BattleUnit& unit) {
    Adopt(unit.shared_from_this());
    _battle->ClearSelectedTarget();
    UpdateSlotInputAllowed();
}

void SkillBar::SyncActiveUnitFromBattleManager() {
    if (!_battle || _battle->currentState != BattleState::PlayerTurn) return;
    const BattleUnitPtr active = _battle->GetActiveUnit();
    if (active && active->IsPlayer() && active != _activeUnit) Adopt(active);
}

void SkillBar::Adopt(BattleUnitPtr unit) {
    _activeUnit = std::move(unit);
    SetPendingAllySkill(-1);
    OnDisplayChanged.Raise();
}

void SkillBar::SetPendingAllySkill(int skillIndex) {
    const bool wasAwaiting = IsAwaitingAllyTap();
    _pendingAllySkillIndex = skillIndex;
    if (IsAwaitingAllyTap() == wasAwaiting) return;
    OnHealTargetingModeChanged.Raise(!wasAwaiting);
    OnDisplayChanged.Raise();
}

void SkillBar::UpdateSlotInputAllowed() {
    const bool allowed = _battle && _battle->IsPlayerInputReadyForInput() && _activeUnit && _activeUnit->IsPlayer() &&
                         _activeUnit == _battle->GetActiveUnit();
    if (std::exchange(_inputAllowed, allowed) != allowed) OnInputAllowedChanged.Raise(allowed);
}

}  // namespace qv
