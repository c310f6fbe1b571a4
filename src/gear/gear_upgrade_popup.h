// Raises one piece of gear by a level, or as far as the player can pay (assets/templates/gear/GearUpgradePopup.json).
// It also guides the first upgrade. It stays active in its scene, and hides by fading out.
#pragma once

#include <optional>

#include "core/profile/profile_records.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widget.h"

namespace qv {

struct PlayerProfile;

class GearUpgradePopup : public Component {
public:
    Widget root;
    Ref<CanvasGroup> canvasGroup;
    Ref<Image> itemIcon;
    Ref<Image> rarityFrame;  // stands in for a missing icon
    Ref<Image> itemBackground;
    Ref<Text> itemNameText;
    Ref<Text> levelText;
    Ref<Text> primaryStatText;
    Ref<Text> secondaryStatText;
    Ref<Text> materialsHeader;
    Widget materialTiles;
    Ref<Text> goldCostText;
    Ref<Button> upgradeButton;
    Ref<Text> upgradeButtonText;
    Ref<Button> maxUpgradeButton;
    Ref<Text> maxUpgradeButtonText;
    Ref<Text> maxGoldCostText;
    Ref<Button> closeButton;
    QV_RECORD(root, canvasGroup, itemIcon, rarityFrame, itemBackground, itemNameText, levelText, primaryStatText,
              secondaryStatText, materialsHeader, materialTiles, goldCostText, upgradeButton, upgradeButtonText,
              maxUpgradeButton, maxUpgradeButtonText, maxGoldCostText, closeButton)

    // The scene's popup, shown or not; null when it has none.
    static GearUpgradePopup* Instance();

    void Show(const OwnedGearData& gear, Action onAfterUpgrade);
    void Hide();
    bool IsShown() const;
    void Refresh();

private:
    void OnCreate() override;
    void SetVisible(bool visible);
    void RefreshPiece();
    void RefreshMaterialRows(const PlayerProfile* profile);
    void RefreshButtons(const PlayerProfile* profile);

    void OnUpgradeClicked();
    void OnMaxUpgradeClicked();
    void OnCloseClicked();
    Task<> RunUpgrade(int targetLevel);

    // gear_upgrade_popup_guidance.cpp
    // What the guide leaves in view.
    std::vector<Widget> ThePiece() const;
    Routine GearUpgradeButtonPointerRoutine();
    void ShowGearUpgradeDoneMessage();
    void FinishGearUpgradeDoneGuidance();

    std::optional<OwnedGearData> _gear;  // a copy, read again from the profile at every refresh
    Action _onAfterUpgrade;
    RoutineHandle _pointer;
    bool _upgradeInFlight = false;
    bool _gearReturnPromptArmed = false;
    bool _resumeCampaignRequested = false;
};

}  // namespace qv
