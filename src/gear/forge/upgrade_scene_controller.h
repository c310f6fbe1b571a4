// The relic forge, the screen of the scene "Upgrade": it lists the heroes with their relics, raises the selected relic
// by one level or as far as the player can pay, and opens the artifact picker. The scene brings plain widgets, any of
// which may be absent; the first refresh builds the real layout over them (forge_view.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "gear/forge/forge_view.h"
#include "gear/forge/relic_list.h"

namespace qv {

namespace Forge {
class ArtifactPicker;
}

class UpgradeSceneController : public Component {
public:
    // Off, a screen that opens builds the older layout, in legacy/.
    static inline bool ForgeFinalPresentationEnabled = true;
    // The hero to select, for whoever opens the screen. It is used once.
    static inline std::string PendingFocusHeroId;

    Ref<Button> backButton;
    Widget goldText, gemsText;
    Widget ironOreCountText, steelIngotCountText, mythrilCountText, stardustCountText;
    Widget relicCommonCountText, relicRareCountText, relicEpicCountText, relicLegendaryCountText;
    Widget gearListContent, emptyStateRoot, selectedPanelRoot;
    Widget selectedIcon, selectedRarityFrame, selectedNameText, selectedLevelText;
    Widget selectedPrimaryStatText, selectedSecondaryStatText, selectedNextPrimaryText, selectedNextSecondaryText;
    Widget materialIcon, goldIcon, upgradeButton, upgradeButtonText;
    Ref<CanvasGroup> upgradeFlashOverlay;
    std::string sharedTopBarTemplate = "TopBar";
    Color rarityCommon{0.78f, 0.78f, 0.80f, 1};
    Color rarityUncommon{0.30f, 0.85f, 0.40f, 1};
    Color rarityRare{0.30f, 0.55f, 1, 1};
    Color rarityEpic{0.80f, 0.35f, 1, 1};
    Color rarityLegendary{1, 0.65f, 0.10f, 1};
    QV_RECORD(backButton, goldText, gemsText, ironOreCountText, steelIngotCountText, mythrilCountText,
              stardustCountText, relicCommonCountText, relicRareCountText, relicEpicCountText, relicLegendaryCountText,
              gearListContent, emptyStateRoot, selectedPanelRoot, selectedIcon, selectedRarityFrame, selectedNameText,
              selectedLevelText, selectedPrimaryStatText, selectedSecondaryStatText, selectedNextPrimaryText,
              selectedNextSecondaryText, materialIcon, goldIcon, upgradeButton, upgradeButtonText, upgradeFlashOverlay,
              sharedTopBarTemplate, rarityCommon, rarityUncommon, rarityRare, rarityEpic, rarityLegendary)

    void Refresh();
    // Closes the artifact picker if it is open, and else leaves.
    void OnBack();

    // For the layouts.
    void SortBy(Forge::SortMode mode);
    void OnHeroSelected(const std::string& heroId);
    void OnUpgradeClicked();
    void OnMaxUpgradeClicked();
    void ShowDropTooltip(ItemCategory category, const Widget& anchor);
    Forge::SortMode CurrentSortMode() const { return _sortMode; }
    const std::string& SelectedHeroId() const { return _selectedHeroId; }
    bool IsUpgradeInFlight() const { return _upgradeInFlight; }
    Color RarityColor(Rarity rarity) const;
    Forge::ArtifactPicker& Picker() const { return *_picker; }

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;
    void Update() override;
    void OnDisable() override;

    void RefreshGearList(const PlayerProfile& profile);
    void ResolveSelection(const std::vector<Forge::HeroRelicRow>& rows);
    void MarkSelectedRow() const;
    float CaptureReferenceRelicScroll();
    void RestoreReferenceRelicScroll(float position) const;
    void RefreshSelectedPanel(const PlayerProfile& profile);
    Task<> RunUpgrade(int targetLevel);

    // upgrade_scene_controller_feedback.cpp
    Routine UpgradeJuice();
    void EnsureDropTooltip();
    Routine HideDropTooltipAfter(float delay);

    // upgrade_scene_controller_scene_widgets.cpp
    void EnsureMaxUpgradeButton();
    void HideLegacyPanelWidgets() const;
    void RefreshTopBar(const PlayerProfile& profile);

    const Forge::ForgeLayout* _layout = nullptr;
    Forge::ForgeView _view{*this};
    Forge::ArtifactPicker* _picker = nullptr;

    std::string _selectedHeroId;
    std::optional<OwnedGearData> _selected;  // a copy, read again at every refresh
    Forge::SortMode _sortMode = Forge::SortMode::All;
    bool _referenceForceScrollTop = true;
    bool _upgradeInFlight = false;

    Widget _maxUpgradeButton;
    Widget _dropTooltipBg;
    RoutineHandle _dropTooltipHideRoutine;
    RoutineHandle _upgradeJuice;
};

}  // namespace qv
