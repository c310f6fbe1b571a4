// The page's tab rail. STATS is laid out in the template; the other tabs are built anew each time they are drawn.
#include "base/log.h"
#include "core/heroes/faction_feature_gate.h"
#include "heroes/detail/gear_tab.h"
#include "heroes/detail/skills_tab.h"
#include "heroes/hero_detail_panel.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/tutorial_popup.h"

namespace qv {
namespace {

// Indexed by Tab, so the order has to follow the enum: DetailTabSkills is 2 and reads "SKILLS".
// The same text goes into the button's node name, as in "GEARTab".
constexpr std::array kTabLabels{"GEAR", "STATS", "SKILLS", "TALENTS"};

// The gate is asked at each call and its answer is not kept, so a change shows at the next
// ApplyDetailTabView.
bool IsLocked(HeroDetailPanel::Tab tab) {
    return tab == HeroDetailPanel::DetailTabTalents && !FactionFeatureGate::IsAvailable();
}

}  // namespace

void HeroDetailPanel::BuildTabButtons() {
    if (!_detailTabsRoot) return;
    for (const Tab tab : {DetailTabGear, DetailTabStats, DetailTabSkills, DetailTabTalents}) {
        _detailTabButtons[tab] =
            _detailTabsRoot.Add(fmt::format("{}Tab", kTabLabels[tab]))
                .Size({152, 68})
                .Button("ui/tab_off", this, [this, tab] { SetDetailTab(tab); })
                .Label(kTabLabels[tab],
                       {.size = 24, .bold = true, .font = "font/display", .minSize = 16, .wrap = false}, {10, 0});
    }
}

// A tap on a locked tab or on the one already open ends here, so it neither notifies the tutorial
// nor rebuilds the content.
void HeroDetailPanel::SetDetailTab(Tab tab) {
    if (IsLocked(tab) || tab == _detailActiveTab) return;
    _detailActiveTab = tab;
    if (tab == DetailTabSkills) TutorialPopup::NotifyAction("skill_tab_open");
    if (tab == DetailTabGear) TutorialPopup::NotifyAction("gear_tab_open");
    // With no hero shown yet the tab still opens, but there is no name to pass on.
    if (tab == DetailTabTalents && _currentHero.data)
        FactionTalentOnboarding::NotifyTalentTabOpened(_currentHero.data->name);
    ApplyDetailTabView();
}

void HeroDetailPanel::ApplyDetailTabView() {
    // Has to come before the rest, which reads _detailActiveTab: a talents tab that got locked
    // while open falls back to STATS for the buttons, the columns and the content alike.
    if (IsLocked(_detailActiveTab)) _detailActiveTab = DetailTabStats;
    EnsureTabButtonVisuals();
    _statsColumn.Active(_detailActiveTab == DetailTabStats);
    _detailTabContent.Active(_detailActiveTab != DetailTabStats);
    RebuildActiveTabContent();
}

void HeroDetailPanel::EnsureTabButtonVisuals() {
    for (const Tab tab : {DetailTabGear, DetailTabStats, DetailTabSkills, DetailTabTalents}) {
        const Widget& button = _detailTabButtons[tab];
        if (!button) continue;
        const bool active = tab == _detailActiveTab;
        button.Sliced(active ? "ui/tab_on" : "ui/tab_off").Interactable(!IsLocked(tab));
        button["Label"].Tint(active ? Color::Hex(0xFFE9A3) : Color::Hex(0xB9AED6, IsLocked(tab) ? 0.45f : 1));
    }
}

void HeroDetailPanel::RebuildActiveTabContent() {
    // Cleared before the null check, so without a hero, or on STATS, the container is left empty
    // rather than with the last tab's widgets.
    _detailTabContent->DestroyChildren();
    if (!_currentHero.data) return;
    switch (_detailActiveTab) {
        case DetailTabGear: return GearTab::Build(*this, _detailTabContent);
        case DetailTabSkills: return SkillsTab::Build(*this, _detailTabContent);
        case DetailTabTalents: return _talents.BuildTalentTreeContent(_detailTabContent);
        case DetailTabStats: return;
    }
}

}  // namespace qv
