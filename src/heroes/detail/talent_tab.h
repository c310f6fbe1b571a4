// The TALENTS tab of the hero's page. The chosen tier and tree are the page's, so they outlast a change of hero.
#pragma once

#include <string>

#include "core/enums.h"
#include "engine/ui/widget.h"

namespace qv {

class HeroDetailPanel;
struct HeroTalentNodeDefinition;

class TalentTab {
public:
    explicit TalentTab(HeroDetailPanel& panel) : _panel(panel) {}

    void BuildTalentTreeContent(const Widget& content);
    HeroTalentTree SelectedTree() const { return _selectedTalentTree; }
    // "DEFENSE"; its button is named that followed by "TalentTreeTab".
    static std::string TreeLabel(HeroTalentTree tree);

private:
    void BuildTalentHeader(const Widget& container) const;
    void BuildTalentTierTabs(const Widget& container);
    void BuildTalentTreeTabs(const Widget& container);
    void BuildTalentNode(const Widget& container, const HeroTalentNodeDefinition& definition, int row);
    void SelectTier(bool exalted);
    void SelectTree(HeroTalentTree tree);
    static Task<> UpgradeTalentNode(Ref<HeroDetailPanel> panel, HeroTalentTree tree, int node);

    HeroDetailPanel& _panel;
    HeroTalentTree _selectedTalentTree = HeroTalentTree::Defense;
    bool _showExaltedTalentTiers = false;
    bool _talentUpgradeInFlight = false;
};

}  // namespace qv
