/*
 * Builds the talents tab for the current hero: a header with the token balance, tabs for tier and
 * tree, and a card for each node of that choice. The chosen tier and tree and the flag for an
 * upgrade in flight live in the TalentTab, and the widgets are built from them. A change therefore
 * sets the state first and then asks the panel to rebuild. An upgrade runs as a coroutine that may
 * outlast the page, so it reaches the tab through a Ref to the panel.
 */
#include "heroes/detail/talent_tab.h"

#include <algorithm>

#include "app/game_services.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/definitions/item_database.h"
#include "core/heroes/faction_feature_gate.h"
#include "core/heroes/hero_talent_system.h"
#include "core/profile/player_profile.h"
#include "heroes/detail/hero_detail_guide.h"
#include "heroes/hero_detail_panel.h"
#include "heroes/talent_upgrade.h"
#include "tutorial/faction_talent_onboarding.h"
#include "ui/common/locked_button.h"

namespace qv {
namespace {

constexpr Color kGold{1, 0.84f, 0.32f, 1};
constexpr Color kQuiet{0.78f, 0.82f, 0.92f, 1};
// The first card starts below the header and the two rows of tabs, the lower of which ends at 138
// + 60 = 198.
constexpr float kFirstNodeTop = 214;
constexpr float kNodeHeight = 164;
constexpr float kNodeGap = 18;

// The key is read as the name of an ItemCategory. A key that names none, or a category without an
// item, gives an empty string, for which the header draws a diamond instead.
std::string ResolveTalentTokenSprite(const std::string& tokenKey) {
    const auto category = ParseEnum<ItemCategory>(tokenKey);
    const ItemData* item = category ? ItemDatabase::GetItem(*category) : nullptr;
    return item ? item->icon : "";
}

// The label is chosen by words in the refusal's text, so rewording those reasons can change what
// the button says. A missing token key or a reason with "previous" comes first and gives LOCKED.
// Whatever matches nothing is taken for a lack of tokens.
std::string TalentUnavailableLabel(const std::string& reason, const std::string& tokenKey, int cost) {
    if (tokenKey.empty() || ContainsIgnoreCase(reason, "previous")) return "LOCKED";
    return ContainsIgnoreCase(reason, "maximum") ? "MAX" : fmt::format("NEED {} TOKEN", cost);
}

void BuildLockedTalentContent(const Widget& content) {
    content.Add("TalentLockedTitle").AlongTop(48).Text("FACTION TALENTS", {.size = 30, .bold = true, .color = kGold});
    content.Add("TalentLockedText")
        .AlongTop(140, -70)
        .Text("FACTION ACCESS LOCKED\nComplete Main Campaign 4-10. If it is already cleared, reconnect to sync access.",
              {.size = 24, .bold = true, .color = kQuiet});
}

// `face` is the look of the current choice.
Widget StyleChoice(const Widget& button, const std::string& label, bool current, const char* face) {
    return button.Sliced(current ? face : "ui/button_dark")
        .Label(label, {.size = 22, .bold = true, .color = current ? kWhite : kQuiet, .wrap = false});
}

void BuildRank(const Widget& card, int rank) {
    const bool maxed = rank >= HeroTalentSystem::MaxRank;
    card.Add("Rank")
        .TopRight({150, 30}, {-20, -16})
        .Text(fmt::format("RANK {}/{}", rank, HeroTalentSystem::MaxRank),
              {.size = 22, .bold = true, .color = maxed ? Color{0.55f, 1, 0.52f, 1} : Color{0.78f, 0.88f, 1, 1}});
    const Widget pips = card.Add("Pips").TopRight({150, 24}, {-20, -52}).Row({.spacing = 6});
    // At rank 2 the pips 0 and 1 are gold and the rest dark.
    for (int i = 0; i < HeroTalentSystem::MaxRank; ++i)
        pips.Add("Pip").Size({20, 20}).Icon("ui/diamond", i < rank ? kGold : Color::Hex(0x140D24));
}

}  // namespace

std::string TalentTab::TreeLabel(HeroTalentTree tree) { return ToUpper(ToString(tree)); }

void TalentTab::BuildTalentTreeContent(const Widget& content) {
    // The header and the cards use the player without a test of their own, so they must not be
    // built before this check has passed.
    if (!FactionFeatureGate::IsAvailable() || !GameServices::Player()) return BuildLockedTalentContent(content);
    const Widget container = content.Add("FactionTalentTree").Stretch();
    BuildTalentHeader(container);
    BuildTalentTierTabs(container);
    BuildTalentTreeTabs(container);
    // Counts only the nodes of the shown tier, so the cards close up from the top whatever their
    // node index is.
    int row = 0;
    for (const HeroTalentNodeDefinition& definition : HeroTalentSystem::GetDefinitions(_selectedTalentTree)) {
        if (HeroTalentSystem::UsesExaltedToken(definition.nodeIndex) == _showExaltedTalentTiers)
            BuildTalentNode(container, definition, row++);
    }
    Widget(_panel).With<HeroDetailGuide>().MaybeShowFactionTalentContentIntro();
}

void TalentTab::BuildTalentHeader(const Widget& container) const {
    // The token depends on the node, so the first node of the shown tier stands for the whole
    // tier.
    const int firstNode = _showExaltedTalentTiers ? HeroTalentSystem::CoreNodeCountPerTree : 0;
    const std::string tokenKey = HeroTalentSystem::TokenKeyForHero(*_panel.GetCurrentHero().data, firstNode);
    container.Add("TalentTitle")
        .Box(4, 0, 316, 52)
        .Text(_showExaltedTalentTiers ? "ASCENDANT TALENTS · IV-VI" : "CORE TALENTS · I-III", {.size = 26,
                                                                                               .bold = true,
                                                                                               .color = kGold,
                                                                                               .align = Align::Left,
                                                                                               .font = "font/display",
                                                                                               .minSize = 16,
                                                                                               .wrap = false});

    // An empty key means that there is no token to count for this hero, so the profile is not
    // asked.
    const std::string balance = tokenKey.empty() ? "NO CAMPAIGN"
                                                 : fmt::format("{}  {}", GameServices::Player()->GetItemCount(tokenKey),
                                                               ToUpper(HeroTalentSystem::TokenDisplayName(tokenKey)));
    container.Add("FactionTokenBalance")
        .TopRight({256, 52})
        .Sliced("ui/chip")
        .Label(balance,
               {.size = 20,
                .bold = true,
                .color = tokenKey.empty() ? kQuiet : Color{0.66f, 0.9f, 1, 1},
                .minSize = 12,
                .wrap = false},
               {52, 0, 14, 0});
    const Widget token = container.Add("FactionTokenIcon").TopRight({54, 54}, {-208, 1});
    const std::string icon = ResolveTalentTokenSprite(tokenKey);
    if (icon.empty()) {
        token.Icon("ui/diamond", {0.3f, 0.62f, 1, 0.85f}).Scale(0.6f);
    } else {
        token.Icon(icon);
    }
}

void TalentTab::BuildTalentTierTabs(const Widget& container) {
    for (const bool exalted : {false, true}) {
        const std::string label = exalted ? "ASCENDANT  IV-VI" : "CORE  I-III";
        const Widget button =
            container.Add(Replace(label, " ", "") + "TalentTierTab").Top({292, 60}, {exalted ? 150.0f : -150.0f, -68});
        // Tabs are disabled during an upgrade, so the tier and tree cannot be switched by a tap
        // until it ends.
        StyleChoice(button, label, exalted == _showExaltedTalentTiers, exalted ? "ui/button_purple" : "ui/button_blue")
            .Button(&_panel, [this, exalted] { SelectTier(exalted); })
            .Interactable(!_talentUpgradeInFlight);
    }
}

void TalentTab::BuildTalentTreeTabs(const Widget& container) {
    for (const HeroTalentTree tree : EnumValues<HeroTalentTree>()) {
        // The enum's value sets the place: 0 lies 200 to the left, 1 in the middle and 2 at 200 to
        // the right.
        const Widget button = container.Add(TreeLabel(tree) + "TalentTreeTab")
                                  .Top({192, 60}, {(static_cast<int>(tree) - 1) * 200.0f, -138});
        StyleChoice(button, TreeLabel(tree), tree == _selectedTalentTree, "ui/button_blue")
            .Button(&_panel, [this, tree] { SelectTree(tree); })
            .Interactable(!_talentUpgradeInFlight);
    }
}

void TalentTab::BuildTalentNode(const Widget& container, const HeroTalentNodeDefinition& definition, int row) {
    const PlayerProfile& profile = *GameServices::Player();
    const HeroData& hero = *_panel.GetCurrentHero().data;
    const HeroTalentTree tree = definition.tree;
    const int node = definition.nodeIndex;
    const int rank = HeroTalentSystem::GetRank(profile, hero.name, tree, node);
    // Each row adds 164 + 18 = 182, so row 2 starts at 214 + 364 = 578.
    const float top = kFirstNodeTop + (kNodeHeight + kNodeGap) * row;
    // The connector fills the gap above its card: for row 1 it runs from 378 to 396. The first row
    // has nothing above it to join.
    if (row > 0)
        container.Add(fmt::format("TalentConnector{}", row))
            .Box(70, top - kNodeGap, 6, kNodeGap)
            .Image(kGold.WithAlpha(0.75f));

    const Widget card = container.Add("TalentNode_" + definition.Key())
                            .AlongTop(kNodeHeight, -top)
                            .Sliced(rank > 0 ? "ui/row_selected" : "ui/row");
    card.Add("Well")
        .Left({112, 112}, {17, 0})
        .Sliced("ui/inset")
        .Add("Icon")
        .Stretch(8)
        .Icon(definition.iconPath)
        .Gradient(kWhite, kGold);
    card.Add("Name")
        .Box(144, 16, 266, 36)
        .Text(definition.name,
              {.size = 26, .bold = true, .color = kGold, .align = Align::Left, .minSize = 16, .wrap = false});
    card.Add("Description")
        .Box(144, 58, 258, 92)
        .Text(definition.description,
              {.size = 21, .color = {0.82f, 0.88f, 0.98f, 1}, .align = Align::TopLeft, .minSize = 14});
    BuildRank(card, rank);

    // The verdict serves both as a yes or no and as the source of the reason, which picks the
    // label and is told on a tap.
    const auto verdict = HeroTalentSystem::CanUpgrade(profile, hero, tree, node);
    // This is the price of the next rank, never shown as less than 1. At the top rank there is no
    // next one, and the label stays MAX without using it.
    const int cost = std::max(1, HeroTalentSystem::TokenCostForRank(node, rank + 1));
    std::string label = "MAX";
    if (rank < HeroTalentSystem::MaxRank) {
        label = verdict ? fmt::format("UPGRADE  {}", cost)
                        : TalentUnavailableLabel(verdict.reason, HeroTalentSystem::TokenKeyForHero(hero, node), cost);
    }
    const Widget button =
        card.Add("UpgradeTalent")
            .BottomRight({166, 60}, {-12, 14})
            .Button(verdict ? "ui/button_green" : "ui/button_dark", &_panel,
                    [this, tree, node] { UpgradeTalentNode(&_panel, tree, node); })
            .Label(label, {.size = 21, .bold = true, .color = verdict ? kWhite : kQuiet, .minSize = 13, .wrap = false},
                   {10, 0});
    // A refused upgrade keeps its dark face and a tap tells the refusal; one in flight only waits.
    LockedButton::Explain(button, !verdict || _talentUpgradeInFlight, _talentUpgradeInFlight ? "" : verdict.reason);
}

void TalentTab::SelectTier(bool exalted) {
    // A tap on the tier already shown rebuilds nothing.
    if (exalted == _showExaltedTalentTiers) return;
    _showExaltedTalentTiers = exalted;
    _panel.RebuildActiveTabContent();
}

void TalentTab::SelectTree(HeroTalentTree tree) {
    // Also for the tree that is shown: the guide asks for that tap.
    FactionTalentOnboarding::NotifyTalentTreeSelected(_panel.GetCurrentHero().data->name);
    if (tree == _selectedTalentTree) return;
    _selectedTalentTree = tree;
    _panel.RebuildActiveTabContent();
}

// Works through the panel and not through this, since the page can go away while the upgrade is
// awaited. The flag lets one upgrade run at a time, and a second call returns at once.
Task<> TalentTab::UpgradeTalentNode(Ref<HeroDetailPanel> panel, HeroTalentTree tree, int node) {
    if (panel->Talents()._talentUpgradeInFlight) co_return;
    // Without an order the coroutine leaves before the flag is raised, so the tab is not left
    // disabled.
    auto order = TalentUpgrade::Prepare(*panel->GetCurrentHero().data, tree, node);
    if (!order) co_return;
    // True only while the page is still there and shown, on the talents tab and with the hero
    // asked about. The Ref is tested first, because the question can come after the panel has
    // gone.
    order->isHeroOnScreen = [panel](const std::string& heroId) {
        return panel && panel->IsShown() && panel->ActiveTab() == HeroDetailPanel::DetailTabTalents &&
               panel->GetCurrentHero().data->name == heroId;
    };
    // The flag goes up before the rebuild, so that the new tabs and upgrade buttons are built in
    // their waiting state.
    panel->Talents()._talentUpgradeInFlight = true;
    panel->RebuildActiveTabContent();
    co_await TalentUpgrade::RunAsync(*order);
    // The panel may have been destroyed during the wait, so nothing of it is touched before this
    // test.
    if (!panel) co_return;
    // Lowered before the refresh, which would otherwise draw the buttons as still waiting. The
    // flag falls whichever account is current, but the page is redrawn only if the order's account
    // still is.
    panel->Talents()._talentUpgradeInFlight = false;
    if (order->account.IsCurrent()) panel->Refresh();
}

}  // namespace qv
