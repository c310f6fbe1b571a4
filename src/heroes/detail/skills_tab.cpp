/*
 * Lays out the medallions of the hero's skills inside the shared tab frame, with the leader
 * ability in front when it has a bonus. Build counts the medallions first, because CentreOf needs
 * the total to place each one. A tap opens a popup, which gets a callback that redraws the page.
 * The panel holds the current hero, and nothing is kept here between builds.
 */
#include "heroes/detail/skills_tab.h"

#include <algorithm>

#include "app/game_services.h"
#include "base/collections.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "economy/rules/tome_upgrade.h"
#include "gear/skill_info_popup.h"
#include "heroes/detail/tab_frame.h"
#include "heroes/hero_detail_panel.h"
#include "heroes/hero_tiles.h"
#include "heroes/leader_ability_info_popup.h"

namespace qv::SkillsTab {
namespace {

// Skills past the fifth get no medallion. With the leader ability the tab holds at most six, which
// fills two rows of three.
constexpr int kMostSkills = 5;
constexpr float kDiameter = 176;

// BuildSkillMedallion and FindMedallion both take the name from here, so a medallion can be found
// again by its skill index.
std::string SlotName(int skillIndex) { return fmt::format("SkillSlot_{}", skillIndex); }

// Rows of two, or of three from five medallions on; a short last row is centred.
Vec2 CentreOf(int place, int total) {
    // For place 3 of 5 there are three to a row, so it falls in row 1, which holds 2. Its x is (0
    // - 0.5) * 200 = -100 and its y is -190 - 280 = -470.
    const int perRow = total >= 5 ? 3 : 2;
    const int row = place / perRow;
    const int inRow = std::min(perRow, total - row * perRow);
    const float step = perRow == 3 ? 200 : 260;
    return {(place % perRow - (inRow - 1) / 2.0f) * step, -190.0f - 280.0f * row};
}

std::string LevelLabel(int level) {
    return level >= TomePrices::kMaxLevel ? "MAX" : fmt::format("{}/{}", level, TomePrices::kMaxLevel);
}

Widget AddMedallion(const Widget& container, const std::string& name, Vec2 centre, Rarity rarity) {
    return container.Add(name)
        .Place({0.5f, 1}, {kDiameter, kDiameter}, centre)
        .Sliced(HeroTiles::RaritySprite("ui/slot_", rarity))
        .Shadow({0, 0, 0, 0.38f}, {5, -6});
}

void Describe(const Widget& medallion, const std::string& icon, const std::string& title, const std::string& level) {
    medallion.Add("Icon").Stretch(12).Icon(icon);
    medallion.Add("Level")
        .Bottom({96, 42}, {0, -18})
        .Sliced("ui/chip")
        .Label(level, {.size = 25, .bold = true, .color = {1, 0.78f, 0.2f, 1}, .wrap = false});
    medallion.Add("Title")
        .Bottom({196, 34}, {0, -56})
        .Text(title, {.size = 23, .bold = true, .minSize = 15, .wrap = false});
}

// The page may be gone by the time the popup calls back, so the action holds a Ref and tests it
// instead of trusting the reference.
Action RefreshOf(HeroDetailPanel& panel) {
    return [page = Ref<HeroDetailPanel>(&panel)] {
        if (page) page->Refresh();
    };
}

void BuildLeaderMedallion(HeroDetailPanel& panel, const Widget& container, Vec2 centre) {
    const HeroData& hero = *panel.GetCurrentHero().data;
    const auto profile = GameServices::Player();
    const Widget medallion = AddMedallion(container, "LeaderAbilitySlot", centre, hero.rarity);
    // The hero is read again at the tap, not captured while building.
    medallion.Button(&panel, [&panel] {
        LeaderAbilityInfoPopup::Open(Widget(panel).RootCanvas(), panel.GetCurrentHero(), RefreshOf(panel));
    });
    Describe(medallion, LeaderAbilityInfoPopup::LeaderIcon(hero), hero.leaderAbility.abilityName,
             LevelLabel(profile ? profile->GetLeaderAbilityLevel(hero.name) : 1));
    medallion.Add("LeaderCrown").Place({0.5f, 1}, {60, 60}).Icon("icon/crown").Shadow({0, 0, 0, 0.45f});
}

void BuildSkillMedallion(HeroDetailPanel& panel, const Widget& container, Vec2 centre, int index) {
    const HeroData& hero = *panel.GetCurrentHero().data;
    const SkillData* skill = hero.skills[index];
    const Widget medallion = AddMedallion(container, SlotName(index), centre, hero.rarity);
    // An empty slot still takes its place, so the skills after it keep their index, but it gets a
    // dash for a level and no button.
    if (!skill) return Describe(medallion.Tint({0.75f, 0.75f, 0.82f, 0.55f}), "", "", "-");

    const auto profile = GameServices::Player();
    medallion.Button(&panel, [&panel, index] {
        SkillInfoPopup::Open(Widget(panel).RootCanvas(), panel.GetCurrentHero(), index, RefreshOf(panel));
    });
    // Without a profile the level shown is 1.
    Describe(medallion, skill->icon, skill->skillName,
             LevelLabel(profile ? profile->GetSkillLevel(hero.name, index) : 1));
    if (skill->icon.empty())
        medallion.Add("MissingIcon")
            .Stretch()
            .Text("?", {.size = 60, .bold = true, .color = {0.78f, 0.78f, 0.84f, 0.65f}});
}

}  // namespace

void Build(HeroDetailPanel& panel, const Widget& content) {
    const HeroData& hero = *panel.GetCurrentHero().data;
    const Widget container = TabFrame::Build(content, "SkillsPanel", "SKILLS", "UPGRADE SKILLS", &panel,
                                             [&panel] { panel.OpenUpgradePanel(); });
    // The leader ability takes place 0 and moves the skills on by one. With it and three skills
    // the total is 4, and places 1 to 3 hold skills 0 to 2.
    const int first = hero.leaderAbility.HasAnyBonus() ? 1 : 0;
    const int total = first + std::min(Count(hero.skills), kMostSkills);
    if (first == 1) BuildLeaderMedallion(panel, container, CentreOf(0, total));
    for (int place = first; place < total; ++place)
        BuildSkillMedallion(panel, container, CentreOf(place, total), place - first);
}

Widget FindMedallion(const Widget& content, int skillIndex) {
    return content.Find("SkillsPanel/" + SlotName(skillIndex));
}

}  // namespace qv::SkillsTab
