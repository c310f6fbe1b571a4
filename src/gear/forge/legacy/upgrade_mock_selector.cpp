/*
 * Shows one of several preset rows in the detail widgets and moves the highlight to it. The first
 * frame either retires the component or wires the rows' buttons to SelectRow, which then handles
 * each change of selection and calls Show.
 */
#include "gear/forge/legacy/upgrade_mock_selector.h"

#include "base/collections.h"
#include "base/strings.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "gear/forge/upgrade_scene_controller.h"

namespace qv::legacy {

QV_COMPONENT(UpgradeMockSelector);

namespace {

std::string Amount(std::string_view text, bool insufficient) {
    return fmt::format("<color=#{}>{}</color>", insufficient ? "FF5050" : "FFFFFF", text);
}

}  // namespace

void UpgradeMockSelector::OnFirstFrame() {
    // Returns before any button is wired, so the mock-up cannot react to taps beside the real
    // screen.
    if (Scenes::FindComponent<UpgradeSceneController>()) {
        SetEnabled(false);
        Widget(this).Hidden();
        return;
    }
    for (int i = 0; i < Count(rows); ++i) {
        if (rows[i].button) rows[i].button->SetHandler(this, [this, i] { SelectRow(i); });
    }
    // Keeps a row that was selected before the first frame. With no rows at all, SelectRow rejects
    // index 0 and nothing is shown.
    if (_selectedIndex < 0) SelectRow(0);
}

void UpgradeMockSelector::SelectRow(int index) {
    // An index out of range leaves the present selection as it is.
    if (index < 0 || index >= Count(rows)) return;
    _selectedIndex = index;
    for (int i = 0; i < Count(rows); ++i) {
        if (rows[i].selectedFocus) rows[i].selectedFocus->SetColor(i == index ? selectedAlpha : unselectedAlpha);
    }
    Show(rows[index]);
}

void UpgradeMockSelector::Show(const MockRow& row) const {
    // A row without an icon leaves the previous picture standing.
    if (selectedIcon && row.gearIcon) Widget(selectedIcon).Icon(row.gearIcon).Active(true);
    if (selectedRarityFrame) selectedRarityFrame->SetColor(row.rarityTint);
    selectedNameText.SetText(row.gearName);
    selectedLevelText.SetText(row.levelText);
    atkCurrentText.SetText(row.atkCurrent);
    atkNextText.SetText(row.atkNext);
    hpCurrentText.SetText(row.hpCurrent);
    hpNextText.SetText(row.hpNext);
    defCurrentText.SetText(row.defCurrent);
    defNextText.SetText(row.defNext);
    std::vector<std::string> cost = Split(row.materialCost, '/');
    // Guarantees two parts for the reads below. "12/20" gives "12" and "20", while "12" alone gets
    // an empty second part and shows as "12/". Only the first part turns red when material is
    // short.
    cost.resize(2);
    matCostText.SetText(
        fmt::format("{}<color=#9DB6CC>/{}</color>", Amount(cost[0], row.insufficientMaterial), cost[1]));
    goldCostText.SetText(Amount(row.goldCost, row.insufficientGold));
}

}  // namespace qv::legacy
