// What stands over the squad: the line that names the battle, a boss's weakness, and the power of the party.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

class SquadHeader : public Component {
public:
    static constexpr float TeamPowerDefaultOffsetY = -84;
    // Leaves room for the weakness badge.
    static constexpr float TeamPowerRelicBossOffsetY = -134;

    Ref<Text> stageInfoText;
    Ref<Text> teamPowerBadge;
    QV_RECORD(stageInfoText, teamPowerBadge)

    void ShowChosenBattle();
    // Hidden for a power of 0.
    void UpdateTeamPowerBadge(int power, int recommended);

private:
    Routine ElementIntro(Widget badge);
};

}  // namespace qv
