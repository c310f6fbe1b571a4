// The AUTO and speed pills. Both choices are kept on the device, so the next battle starts the same way.
#pragma once

#include "engine/scene_file/component_type.h"

namespace qv {

class BattleControlsUI : public Component {
public:
    static constexpr const char* AutoPrefKey = "battle.autoAttack";
    static constexpr const char* SpeedPrefKey = "battle.speedMultiplier";

    Ref<Button> autoAttackButton;
    Ref<Text> autoAttackLabel;
    Ref<Button> speedButton;
    Ref<Text> speedLabel;

    QV_RECORD(autoAttackButton, autoAttackLabel, speedButton, speedLabel)

    void ToggleAuto();
    void CycleSpeed();

private:
    void OnFirstFrame() override;
    void UpdateLabels();

    int _speedIndex = 0;
};

}  // namespace qv
