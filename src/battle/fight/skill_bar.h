// The active hero's skills as the player uses them: which are on offer, when input counts, and the wait for a tap on
// an ally. The fight resolves them. It holds no widgets; the scene's buttons show its slots and call OnSkillClicked.
#pragma once

#include <optional>
#include <string>

#include "base/event.h"
#include "battle/rules/battle_types.h"
#include "engine/scene/component.h"

namespace qv {

class BattleManager;
struct SkillData;

class SkillBar : public Component {
public:
    static constexpr int kSlotCount = 3;

    struct Slot {
        const SkillData* skill = nullptr;
        int level = 1;
        int cooldownRemaining = 0;  // 0 when ready
        int fullCooldown = 1;
    };

    // Raised when GetSlot or TargetingHint may answer differently.
    Event<> OnDisplayChanged;
    Event<bool> OnInputAllowedChanged;
    Event<bool> OnHealTargetingModeChanged;

    // Nothing for a slot that is hidden, as all are during an enemy's turn.
    std::optional<Slot> GetSlot(int skillIndex) const;
    bool IsInputAllowed() const { return _inputAllowed; }
    bool IsAwaitingAllyTap() const { return _pendingAllySkillIndex >= 0; }
    // Empty unless an ally tap is awaited.
    std::string TargetingHint() const;

    void OnSkillClicked(int skillIndex);
    // Finishes the skill that awaits a tap. False when nothing was used.
    bool TryUseSkillOnAlly(const BattleUnitPtr& ally);

protected:
    void OnFirstFrame() override;
    void Update() override;

private:
    bool CanUse(int skillIndex);
    void OnSkillUsed(BattleUnit& caster, const SkillData& skill, bool automatic);
    void OnTurnStart(BattleUnit& unit);
    void SyncActiveUnitFromBattleManager();
    void Adopt(BattleUnitPtr unit);
    void SetPendingAllySkill(int skillIndex);
    void UpdateSlotInputAllowed();

    Ref<BattleManager> _battle;
    BattleUnitPtr _activeUnit;
    int _pendingAllySkillIndex = -1;
    bool _inputAllowed = false;
};

}  // namespace qv
