// The raid boss's abilities in the top-right corner of the fight: one slot for each ability of the current phase, with
// its icon, a radial cooldown and the boss turns until it fires, and under them a banner for the boss's warnings, the
// phase's banner, what just fired and the call to land a break by hand. A tapped slot explains its ability.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/scene/ability_tooltip.h"
#include "engine/ui/widget.h"
#include "raid/raid_boss_definition.h"

namespace qv {

class BattleUnit;
class RaidCombatController;

class RaidAbilityHud : public Component {
public:
    // Under the battle's canvas; null without a controller, a phase or a canvas.
    static Ref<RaidAbilityHud> SpawnFor(RaidCombatController* controller, Widget canvas = {});

    const std::vector<RaidAbility>& ShownAbilities() const { return _abilities; }

protected:
    void LateUpdate() override;
    void OnDestroy() override;

private:
    struct AbilitySlot {
        Widget frame;
        Ref<Image> cooldown;
        Ref<Text> number;
        float flash = 0;  // seconds left
    };

    void Build(const RaidPhase* phase);
    AbilitySlot BuildSlot(int index, const RaidAbility& ability);
    void BuildBanner(float width);
    void Refresh();
    void Redraw(const AbilitySlot& slot, const RaidAbility& ability) const;
    void ShowBanner(const std::string& text, Color color, float seconds);
    void TurnStarted(BattleUnit& unit);
    void PhaseChanged(const RaidPhase& phase);
    void Telegraphed(const std::string& text);
    void Fired(const RaidAbility& ability);
    void ShowTooltip(int index);
    void CloseTooltip();

    RaidCombatController* _controller = nullptr;
    std::vector<RaidAbility> _abilities;
    std::vector<AbilitySlot> _slots;
    Widget _row, _banner;
    float _bannerHideAt = 0;
    int64_t _lastWarningFrame = -1;
    AbilityTooltip _tooltip;
    bool _built = false;
    bool _stale = false;
};

}  // namespace qv
