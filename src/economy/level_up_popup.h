// Celebrates one batch of level-ups: the level reached, then the rewards one by one, then the continue button.
// It is the component of the template LevelUpPopup_Fantasy.
#pragma once

#include <vector>

#include "engine/ui/widget.h"

namespace qv {

struct PlayerLevelReward;

class LevelUpPopup : public Component {
public:
    Widget content;  // all but the dimmed backdrop
    Ref<Text> levelNumText;
    Ref<Text> maxEnergyFooterText;
    Widget energySlot, goldSlot, gemSlot, itemSlot;
    Ref<Text> energyAmountText, goldAmountText, gemAmountText, itemAmountText;
    Ref<Image> itemIcon;
    Ref<Button> continueButton;
    QV_RECORD(content, levelNumText, maxEnergyFooterText, energySlot, energyAmountText, goldSlot, goldAmountText,
              gemSlot, gemAmountText, itemSlot, itemIcon, itemAmountText, continueButton)

    // The continue button destroys the popup.
    void Show(int previousLevel, int newLevel, const PlayerLevelReward& reward, int newMaxEnergy);

private:
    void OnCreate() override;
    // Answers the shown ones, in the order of their reveal.
    std::vector<Widget> FillSlots(const PlayerLevelReward& reward);
    Routine Reveal(int newLevel, int levelsGained, std::vector<Widget> slots);

    RoutineHandle _revealRoutine;
};

}  // namespace qv
