// Sets a piece of gear beside the one that a hero wears, and asks whether to put it on
// (assets/templates/gear/GearComparisonTooltip.json).
#pragma once

#include <functional>
#include <optional>

#include "core/profile/profile_records.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widget.h"

namespace qv {

class GearComparisonTooltip : public Component {
public:
    using GearAction = std::function<void(const OwnedGearData&)>;

    struct Side {
        Ref<Image> icon;
        Ref<Text> nameText;
        Ref<Text> statsText;
        Ref<Image> background;
        QV_RECORD(icon, nameText, statsText, background)
    };

    Widget panelRoot;
    Ref<CanvasGroup> canvasGroup;
    Ref<Text> titleText;
    Ref<Button> confirmButton;
    Ref<Text> confirmButtonText;
    Ref<Button> cancelButton;
    Side currentSide;
    Side newSide;
    Ref<Text> hpDeltaText;
    Ref<Text> atkDeltaText;
    Ref<Text> defDeltaText;
    Ref<Text> spdDeltaText;
    Ref<Text> powerDeltaText;
    Color commonColor{0.55f, 0.55f, 0.6f, 0.85f};
    Color rareColor{0.3f, 0.6f, 1, 0.85f};
    Color epicColor{0.7f, 0.35f, 1, 0.85f};
    Color legendaryColor{1, 0.78f, 0.2f, 0.85f};
    QV_RECORD(panelRoot, canvasGroup, titleText, confirmButton, confirmButtonText, cancelButton, currentSide, newSide,
              hpDeltaText, atkDeltaText, defDeltaText, spdDeltaText, powerDeltaText, commonColor, rareColor, epicColor,
              legendaryColor)

    // The scene's tooltip, shown or not; null when it has none.
    static GearComparisonTooltip* Instance();

    // `currentGear` is null for an empty slot. `onUpgrade`, if any, is offered when both are the same piece.
    void Show(const OwnedGearData& newGear, const OwnedGearData* currentGear, GearAction onConfirm,
              GearAction onUpgrade = {});
    void Hide();
    bool IsShown() const;

private:
    void OnCreate() override;
    void Refresh();
    void ShowPiece(const Side& side, const OwnedGearData& gear) const;
    void UpdateDeltas();
    bool IsWorn() const;
    Color GetRarityColor(Rarity rarity) const;
    void OnConfirmClicked();

    OwnedGearData _newGear;
    std::optional<OwnedGearData> _currentGear;
    GearAction _onConfirm;
    GearAction _onUpgrade;
};

}  // namespace qv
