// The roulette's older layout: the panel template's own wheel between two side panels, the drop rates on the right and
// the focus hero on the left. The Orrery took its place, so no player route opens it.
#pragma once

#include <string>
#include <vector>

#include "core/enums.h"
#include "engine/scene/component.h"
#include "engine/ui/widget.h"

namespace qv {
struct HeroData;
struct PlayerProfile;
}  // namespace qv

namespace qv::legacy {

class RouletteSidePanels : public Component {
public:
    static constexpr int kSortingOrder = 1000;
    static constexpr float FocusProgressFillMaxWidth = 278;

    // Builds the layout on a canvas of its own in the active scene.
    static RouletteSidePanels& Open();
    void Close();
    void CycleFocusHero(int direction);

    // The shared builders of the layout's chrome.
    static void PolishBasePanel(const Widget& panel, const Widget& wheel);
    static Widget BuildSideChrome(const Widget& panel, const std::string& name, float x);
    static void AddTitleRule(const Widget& parent, float y, float width);
    static std::string BuildShardOddsDisclosure(const PlayerProfile* profile);

private:
    void Build();
    void BuildWheel(const Widget& wheel);
    void BuildOddsPanel(const Widget& panel);
    void BuildFocusPanel(const Widget& panel);
    Widget BuildRarityRow(const Widget& parent, const std::string& label, Color color, float y, Rarity rarity);
    Widget BuildFocusArrow(const Widget& parent, const std::string& name, float x, float y, const std::string& glyph,
                           int direction);
    void RefreshOdds();
    void RefreshFocusPanel();
    void SaveProfile();

    std::vector<const HeroData*> _heroes, _focusHeroes;
    Widget _root, _focusPanel, _focusPortrait, _focusHeroText, _focusRewardText, _focusProgressText, _focusProgressFill,
        _focusPreviousButton, _focusNextButton;
    Widget _uncommonOddsText, _rareOddsText, _epicOddsText, _legendaryOddsText, _shardOddsText;
};

}  // namespace qv::legacy
