/*
 * Keeps the skill buttons in step with the battle manager: it follows the active unit, offers its
 * skills and passes clicks on as casts. A skill for a single ally takes two steps, the click
 * storing its index and the tap on an ally casting it. Turn events and a check each frame both
 * update the active unit, and listeners are told only when the input permission or targeting mode
 * really changes.
 */
#include "battle/fight/skill_bar.h"

#include "base/log.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/skill_effects.h"
#include "battle/scene/defeat_reason.h"
#include "core/definitions/skill_data.h"
#include "progression/mission_tracker.h"
#include "tutorial/tutorial_popup.h"

namespace qv {

void SkillBar::OnFirstFrame() {
    _battle = BattleManager::Instance();
    if (!_battle) return;
    _battle->OnTurnStart.Subscribe(this, &SkillBar::OnTurnStart);
    _battle->OnSkillUsed.Subscribe(this, &SkillBar::OnSkillUsed);
    _battle->skillBar = this;
}

void SkillBar::Update() {
    // Runs first, because the input check compares the bar's unit with the manager's.
    SyncActiveUnitFromBattleManager();
    UpdateSlotInputAllowed();
}

std::optional<SkillBar::Slot> SkillBar::GetSlot(int skillIndex) const {
    const SkillData* skill = _activeUnit && _activeUnit->IsPlayer() ? _activeUnit->GetSkill(skillIndex) : nullptr;
    if (!skill) return std::nullopt;
    const int level = std::max(1, GetSkillLevel(*_activeUnit, skillIndex));
    // Level and full cooldown are at least 1, so a caller can divide the remaining cooldown by the
    // full one.
    return Slot{skill, level, _activeUnit->skillCooldowns[skillIndex], std::max(1, skill->GetEffectiveCooldown(level))};
}

std::string SkillBar::TargetingHint() const { return IsAwaitingAllyTap() ? "Tap an ally to heal" : ""; }

void SkillBar::OnSkillClicked(int skillIndex) {
    if (!CanUse(skillIndex)) return;
    // The turn is claimed only when the ally is tapped.
    if (_activeUnit->GetSkill(skillIndex)->targetType == TargetType::SingleAlly) {
        return SetPendingAllySkill(skillIndex);
    }
    // Choosing another skill drops an ally choice still waiting.
    SetPendingAllySkill(-1);
    _battle->UseSkill(skillIndex);
}

bool SkillBar::TryUseSkillOnAlly(const BattleUnitPtr& ally) {
    const auto refuse = [](const char* warning) {
        Log::Warning("{}", warning);
        return false;
    };
    if (!IsAwaitingAllyTap()) return refuse("  → BAIL: pending<0");
    if (!_activeUnit || !_activeUnit->data) return refuse("  → BAIL: _activeUnit/data null");
    if (!ally || !ally->IsAlive() || !ally->IsPlayer()) return refuse("  → BAIL: ally invalid");
    // The choice stays pending when input is locked, so the player can tap again.
    if (!_battle->IsPlayerInputReadyForInput()) return false;
    const int skillIndex = _pendingAllySkillIndex;
    // Cleared before the cast, with the index kept in a local, so that listeners of the cast no
    // longer find the bar waiting for a tap.
    SetPendingAllySkill(-1);
    return _battle->UseSkillOnAlly(skillIndex, ally);
}

bool SkillBar::CanUse(int skillIndex) {
    SyncActiveUnitFromBattleManager();
    return _battle && _activeUnit && _activeUnit->IsPlayer() && _activeUnit == _battle->GetActiveUnit() &&
           _battle->CanUseSkill(skillIndex);
}

void SkillBar::OnSkillUsed(BattleUnit&, const SkillData& skill, bool) {
    SetPendingAllySkill(-1);
    MissionTracker::OnEvent(MissionEvent::SkillUsed, 1);
    TutorialPopup::NotifyAction("skill_use");
    DefeatReason::NoteAction(skill);
    OnDisplayChanged.Raise();
}

// Enemy turns arrive here too, so the bar's unit may be an enemy; that is why the other methods
// test IsPlayer.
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
    // A pending choice is an index into the former unit's skills and would mean another skill on
    // the new one.
    SetPendingAllySkill(-1);
    OnDisplayChanged.Raise();
}

void SkillBar::SetPendingAllySkill(int skillIndex) {
    const bool wasAwaiting = IsAwaitingAllyTap();
    _pendingAllySkillIndex = skillIndex;
    // Replacing one pending skill with another stores the index but raises nothing, since the mode
    // stays the same.
    if (IsAwaitingAllyTap() == wasAwaiting) return;
    OnHealTargetingModeChanged.Raise(!wasAwaiting);
    OnDisplayChanged.Raise();
}

void SkillBar::UpdateSlotInputAllowed() {
    const bool allowed = _battle && _battle->IsPlayerInputReadyForInput() && _activeUnit && _activeUnit->IsPlayer() &&
                         _activeUnit == _battle->GetActiveUnit();
    // Called each frame, so the event is raised only when the answer differs from the last one.
    if (std::exchange(_inputAllowed, allowed) != allowed) OnInputAllowedChanged.Raise(allowed);
}

}  // namespace qv
