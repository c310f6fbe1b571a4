// The plate over a unit's head: its name, health and shield, element, role and status effects.
#pragma once

#include <vector>

#include "battle/rules/battle_types.h"
#include "engine/ui/widget.h"

namespace qv {

enum class StatusEffectType;

// The icon that a plate shows for a status; none for a type that shows none.
const char* StatusIconOf(StatusEffectType type);

class UnitPlate : public Component {
public:
    void Setup(BattleUnitPtr unit, bool hardBoss);
    // Writes the numbers at once and eases the bar after them.
    void UpdateHPBar();
    // Empties the bar and takes the plate away for good.
    void ShowDead();
    // Adds to `picture` what this plate's badges would show first of a unit that comes in, its element's gem, and asks
    // for the glyphs of its name.
    void DrawAhead(DrawList& picture, const BattleUnit& coming) const;

    QV_RECORD(_nameText, _hpBarFill, _shieldBarFill, _hpText, _classIcon, _elementBadge, _statusRow)

private:
    struct StatusSlot {
        Ref<Image> frame, icon;
        Ref<Text> count;
        int shownType = -1;
        int shownTurns = -1;
    };

    void OnFirstFrame() override;
    void Update() override;
    void ReadIconsAhead(const BattleUnit& actor) const;
    Routine EaseHPBar(float target);
    void ShowFraction(float fraction);
    void WriteHPText(int hp);
    void UpdateShield();
    void UpdateStatusIcons();
    float Shield() const;
    float BarSpan() const;

    Ref<Text> _nameText;
    Ref<Image> _hpBarFill;
    Ref<Image> _shieldBarFill;
    Ref<Text> _hpText;
    Widget _classIcon;
    Widget _elementBadge;
    Widget _statusRow;

    BattleUnitPtr _unit;
    std::vector<StatusSlot> _statusSlots;
    float _lastShieldSeen = 0;
    RoutineHandle _hpRoutine;
};

}  // namespace qv
