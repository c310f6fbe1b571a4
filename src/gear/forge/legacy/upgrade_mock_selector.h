// A design mock-up of the upgrade panel, which shows preset rows. It hides itself beside the real screen.
#pragma once

#include <string>
#include <vector>

#include "engine/scene_file/component_type.h"

namespace qv::legacy {

// Works purely from the rows it is given: amounts, levels and stats are ready-made texts, and
// nothing is calculated or spent.
class UpgradeMockSelector : public Component {
public:
    // One selectable entry together with everything the detail widgets show for it. The button,
    // focus image and icon may each be missing.
    struct MockRow {
        Ref<Button> button = {};
        Ref<Image> selectedFocus = {};
        std::string gearName = {}, levelText = {};
        Sprite gearIcon = {};
        Color rarityTint = kWhite;
        std::string atkCurrent = {}, atkNext = {}, hpCurrent = {}, hpNext = {}, defCurrent = {}, defNext = {};
        std::string materialCost = {};  // "have/need"
        std::string goldCost = {};
        // Set by hand along with the texts. Neither flag is worked out from the costs, so a
        // changed "have/need" needs its flag checked too.
        bool insufficientMaterial = false;
        bool insufficientGold = false;

        QV_RECORD(button, selectedFocus, gearName, levelText, gearIcon, rarityTint, atkCurrent, atkNext, hpCurrent,
                  hpNext, defCurrent, defNext, materialCost, goldCost, insufficientMaterial, insufficientGold)
    };

    // A row is known by its position here, which is also what SelectRow takes and the button
    // handlers capture.
    std::vector<MockRow> rows;
    Ref<Image> selectedIcon, selectedRarityFrame;
    Widget selectedNameText, selectedLevelText;
    Widget atkCurrentText, atkNextText, hpCurrentText, hpNextText, defCurrentText, defNextText;
    Widget matCostText, goldCostText;
    // These are whole colours, not just alphas. The two differ only in alpha, so the focus image
    // of an unselected row is fully transparent.
    Color selectedAlpha{1, 0.85f, 0.35f, 1};
    Color unselectedAlpha{1, 0.85f, 0.35f, 0};
    QV_RECORD(rows, selectedIcon, selectedRarityFrame, selectedNameText, selectedLevelText, atkCurrentText, atkNextText,
              hpCurrentText, hpNextText, defCurrentText, defNextText, matCostText, goldCostText, selectedAlpha,
              unselectedAlpha)

    void SelectRow(int index);

private:
    void OnFirstFrame() override;
    void Show(const MockRow& row) const;

    // -1 until a row has been selected. After that it is an index that was valid in rows when it
    // was selected.
    int _selectedIndex = -1;
};

}  // namespace qv::legacy
