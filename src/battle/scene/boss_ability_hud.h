// The row of a boss's scripted abilities in the top-right corner: when each fires next and, on a tap, what it does.
#pragma once

#include <vector>

#include "battle/rules/boss_ability_config.h"
#include "battle/scene/ability_tooltip.h"
#include "engine/ui/widget.h"

namespace qv {

class BossAbilityRunner;

class BossAbilityHud : public Component {
public:
    // Under the scene's canvas. False when there is none.
    static Ref<BossAbilityHud> SpawnFor(BossAbilityRunner& runner);

private:
    struct AbilitySlot {
        BossAbilityConfig config;
        Ref<Image> frame, icon, cooldown;
        Ref<Text> number;
        float flash = 0;  // seconds left
    };

    void LateUpdate() override;
    void OnDisable() override;
    void Build(BossAbilityRunner& runner);
    AbilitySlot BuildSlot(int index, const BossAbilityConfig& config);
    void Refresh();
    void Redraw(const AbilitySlot& slot) const;
    void OnAbilityFired(BossAbilityType type);
    void ShowTooltip(int index);
    void CloseTooltip();

    Ref<BossAbilityRunner> _runner;
    std::vector<AbilitySlot> _slots;
    Widget _panel;
    AbilityTooltip _tooltip;
    bool _stale = false;
};

}  // namespace qv
