// The screen on which the player picks one of the four faction campaigns and enters its stage map. It only reads the
// profile; the chosen faction is remembered on the device.
#pragma once

#include <string_view>
#include <vector>

#include "engine/scene_file/component_type.h"
#include "engine/ui/canvas.h"

namespace qv {

class FactionCardView;
class WarOrdersPanel;
struct FactionSpec;

class QVFactionCampaignSelectController : public Component {
public:
    static constexpr const char* SelectedFactionPrefsKey = "faction_campaign.selected.v1";
    static constexpr const char* FactionCampaignIntroSequenceId = "faction_campaign_intro_v1";

    void EnterSelectedCampaign();

    QV_RECORD(_safeRoot, _topBar, _statusPanel, _cardRow, _ctaButton)
    QV_ACTIONS(EnterSelectedCampaign)

private:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDisable() override;

    void BuildCards();
    const FactionSpec& Selected() const;
    void OnCardTapped(int index);
    void SelectFaction(int index);
    void Redraw();
    void UpdateSelectionVisuals();
    Task<> RefreshTrustedFactionStateAsync();
    void Track(std::string_view eventName, std::string_view action) const;

    Routine FadeInThenIntroduce();
    Routine FactionCampaignIntroRoutine();
    bool TryShowIntro();

    Ref<CanvasGroup> _safeRoot;
    Widget _topBar;
    Ref<WarOrdersPanel> _statusPanel;
    Widget _cardRow;
    Widget _ctaButton;

    std::vector<Ref<FactionCardView>> _cards;
    int _selectedIndex = 0;
    int _viewGeneration = 0;  // grows whenever the screen is disabled
    RoutineHandle _factionIntroRoutine;
};

}  // namespace qv
