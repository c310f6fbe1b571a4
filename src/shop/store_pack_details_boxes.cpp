// The popup's reward tiles: currencies, items and shards; the account's floors; a hero's floors with its star plate.
#include <algorithm>

#include "base/format.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/item_data.h"
#include "core/loot/chest_loot_roller.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/ui/ui.h"
#include "offers/rules/store_pack_catalog.h"
#include "offers/shop_item_data.h"
#include "shop/store_pack_details_popup.h"
#include "ui/common/reward_box_ui.h"
#include "ui/common/reward_icons.h"

namespace qv {
namespace {

constexpr std::string_view kShardPrefix = "HeroShard:";
constexpr const char* kDetailsOpen = "\n<size=76%><color=#D8CEE8>";
constexpr const char* kLeaderOpen = "\n<size=76%><color=#F6D77A>";
// Closes either opener above, since both open the size first and the colour second.
constexpr const char* kMarkupClose = "</color></size>";
constexpr const char* kDot = "  •  ";

// Folds a missing widget and a widget without a Text into one null, so callers test a single
// pointer.
Text* TextOf(const Widget& widget) { return widget ? widget->GetComponent<Text>() : nullptr; }

// Sets the height range and passes -1 for the width; a missing widget is skipped.
void SetHeight(const Widget& widget, float minimum, float preferred) {
    if (widget) widget.MinSize({-1, minimum}).Preferred({-1, preferred});
}

Widget FloorBox(const Widget& grid, const char* icon, const std::string& label, Rarity rarity,
                const std::string& count) {
    return RewardBoxUI::BuildBox(grid, RewardIcons::Load(icon), label, RewardBoxUI::RarityColorFor(rarity), rarity,
                                 count);
}

}  // namespace

using Popup = StorePackDetailsPopup;

// Builds the tile by kind and then styles it. A standard reward takes the premium look inside a
// progression pack, so that its tiles match the floors beside it.
void Popup::BuildRewardBox(const Widget& grid, const RewardEntry& entry) const {
    switch (entry.kind) {
        case RewardEntryKind::Standard: {
            const Widget box = BuildStandardBox(grid, entry);
            _progression ? ConfigurePremiumRewardCell(box) : ConfigureStoreRewardCell(box);
            return;
        }
        case RewardEntryKind::HeroProgressionFloor: return BuildHeroProgressionFloorBox(grid, entry.heroFloor);
        // Takes every kind not named above. One that BuildPremiumRewardCell does not test for
        // either ends up there as the skipped level rewards tile, so a new kind needs its own
        // branch.
        default: return BuildPremiumRewardCell(grid, entry);
    }
}

// Shards are tested first because their key carries a prefix and is no item id; the two currencies
// go to the box by key, without an item lookup.
Widget Popup::BuildStandardBox(const Widget& grid, const RewardEntry& entry) const {
    const std::string amount = Grouped(entry.amount);
    if (entry.key.starts_with(kShardPrefix)) return BuildHeroShardBox(grid, entry);
    if (entry.key == "Gems" || entry.key == "Gold") return RewardBoxUI::BuildBox(grid, entry.key, amount);
    const ItemData* item = ResolveItem(entry.key);
    // An unknown key still gets a tile with its amount, so the reward does not vanish from the
    // list.
    if (!item) return RewardBoxUI::BuildBox(grid, entry.key, amount);
    return RewardBoxUI::BuildBox(grid, item->icon, ChestLootRoller::FriendlyName(entry.key),
                                 RewardBoxUI::RarityColorFor(item->rarity), item->rarity, amount);
}

// The hero's name is what follows the prefix: "HeroShard:Vazada" gives "Vazada". The icon is the
// hero's portrait, else the pack's icon, else whatever the key resolves to.
Widget Popup::BuildHeroShardBox(const Widget& grid, const RewardEntry& entry) const {
    const std::string name = entry.key.size() > kShardPrefix.size() ? entry.key.substr(kShardPrefix.size()) : "";
    const HeroData* hero = FindHero(name);
    SpriteSource icon = hero && !hero->portrait.empty() ? SpriteSource(hero->portrait) : SpriteSource();
    // The pack's icon may stand in only when the pack names this same hero for its shards;
    // otherwise it could show another hero's picture.
    if (!icon && EqualsIgnoreCase(_item->rewardHeroShardName, name) && !_item->icon.empty()) icon = _item->icon;
    if (!icon) icon = RewardBoxUI::ResolveIcon(entry.key);
    // In this one product the shards are shown as Epic with a fixed spelling, whatever the hero's
    // data or the key's letter case say. Elsewhere an unknown hero counts as Rare.
    const bool vazada = _item->iapProductId == StorePackCatalog::VazadaProductId && EqualsIgnoreCase(name, "Vazada");
    const Rarity rarity = vazada ? Rarity::Epic : hero ? hero->rarity : Rarity::Rare;
    const std::string label = vazada ? "Vazada Shards" : name + " Shards";
    return RewardBoxUI::BuildBox(grid, icon, label, RewardBoxUI::RarityColorFor(rarity), rarity, Grouped(entry.amount));
}

void Popup::BuildPremiumRewardCell(const Widget& grid, const RewardEntry& entry) const {
    const PlayerProfile* profile = CurrentProfile();
    Widget box;
    if (entry.kind == RewardEntryKind::PlayerLevelFloor) {
        // Without a profile the 0 is a filler, and the last argument of FormatFloorTransition
        // tells it that the current value is not known.
        const int current = profile ? std::max(1, profile->playerLevel) : 0;
        box = FloorBox(grid, PathPlayerLevelIcon,
                       std::string("PLAYER LEVEL") + kDetailsOpen + "CURRENT > GUARANTEED" + kMarkupClose,
                       Rarity::Legendary, "LV " + FormatFloorTransition(current, entry.amount, profile != nullptr));
    } else if (entry.kind == RewardEntryKind::MaxEnergyFloor) {
        const int current = profile ? std::max(0, profile->maxEnergy) : 0;
        box = FloorBox(grid, RewardIcons::ICON_ENERGY,
                       std::string("MAX ENERGY") + kDetailsOpen + "CURRENT > GUARANTEED" + kMarkupClose, Rarity::Epic,
                       FormatFloorTransition(current, entry.amount, profile != nullptr));
    } else {
        box = FloorBox(grid, PathSkippedRewardsIcon, "SKIPPED LEVEL\nREWARDS", Rarity::Legendary, "INCLUDED");
    }
    ConfigurePremiumRewardCell(box);
}

// Adds no tile for a null floor. A hero missing from the definitions still gets one, with the
// pack's icon, the raw id as its name and Epic rarity.
void Popup::BuildHeroProgressionFloorBox(const Widget& grid, const ShopHeroProgressionFloor* floor) const {
    if (!floor) return;
    const HeroData* hero = FindHeroById(floor->heroId);
    const std::string& iconKey = hero && !hero->portrait.empty() ? hero->portrait : _item->icon;
    const SpriteSource icon = iconKey.empty() ? SpriteSource() : SpriteSource(iconKey);
    const std::string name = hero && !IsBlank(hero->heroName) ? hero->heroName : floor->heroId;
    const Rarity rarity = hero ? hero->rarity : Rarity::Epic;
    const PlayerProfile* profile = CurrentProfile();
    const bool known = profile != nullptr;
    const OwnedHeroData* owned = FindOwnedHeroForDisclosure(profile, floor->heroId, hero);
    // A hero not owned counts as level 0 with 0 stars, and negative saved values are raised to 0.
    const int level = owned ? std::max(0, owned->level) : 0, stars = owned ? std::max(0, owned->stars) : 0;

    std::vector<std::string> primary, details;
    if (floor->levelFloor > 0) primary.push_back("LV " + FormatFloorTransition(level, floor->levelFloor, known));
    // The count line is not left empty: without a level floor it reads GUARANTEED when stars are
    // promised, else UNLOCKED.
    if (primary.empty()) primary.push_back(floor->starFloor > 0 ? "GUARANTEED" : "UNLOCKED");
    if (floor->skillFloor > 0)
        details.push_back("SKILLS " +
                          FormatCompactFloorTransition(CurrentSkillMinimum(profile, owned, floor->heroId, hero),
                                                       floor->skillFloor, known));
    if (floor->gearFloor > 0)
        details.push_back("GEAR " +
                          FormatCompactFloorTransition(CurrentGearMinimum(profile, owned, floor->heroId, hero),
                                                       floor->gearFloor, known));
    // Grows to at most three lines: the name, then skills and gear joined by a dot, then the
    // leader level in its own colour. ConfigureHeroProgressionCell allows for that number of
    // lines.
    std::string label = ToUpper(name);
    if (!details.empty()) label += kDetailsOpen + Join(details, kDot) + kMarkupClose;
    if (floor->leaderFloor > 0)
        label +=
            kLeaderOpen + std::string("LEADER ") +
            FormatCompactFloorTransition(CurrentLeaderLevel(profile, owned, floor->heroId), floor->leaderFloor, known) +
            kMarkupClose;

    const Widget box =
        RewardBoxUI::BuildBox(grid, icon, label, RewardBoxUI::RarityColorFor(rarity), rarity, Join(primary, kDot));
    ConfigurePremiumRewardCell(box);
    // Must follow the premium styling, whose limits it narrows: the count's largest size goes from
    // 25 to 22 and the label's lines from 4 to 3 or 1. In the reverse order those values would be
    // overwritten.
    ConfigureHeroProgressionCell(box, !details.empty() || floor->leaderFloor > 0);
    // Evaluated left to right: without a star floor no plate is tried, and a plate that was built
    // ends the method. What remains is the case where it could not be built, and the stars then go
    // into the count's text.
    if (floor->starFloor < 1 || BuildHeroStarFloorPlate(box, stars, floor->starFloor, known)) return;
    if (Text* count = TextOf(box["BoxContent/Count"]))
        count->SetText(count->GetText() + kDot + "STARS " +
                       FormatFloorTransition(std::min(stars, 6), std::clamp(floor->starFloor, 1, 6), known));
}

// A plate of stars under the portrait: the current stars, ">" and the guaranteed ones, "3>" and five stars.
bool Popup::BuildHeroStarFloorPlate(const Widget& cell, int currentStars, int starFloor, bool profileKnown) const {
    // Everything is checked before the first node is added, so a false result leaves the cell
    // untouched for the caller's text instead.
    if (starFloor < 1 || !cell || !cell["BoxContent"] || !cell["BoxContent/Icon"] || !Assets::Has(PathStarOn))
        return false;
    // Stars the player already has are not hidden: a floor of 4 with 5 owned shows 5, with 2 owned
    // it shows 4. The result lies between 1 and 6, so the division below cannot be by zero.
    const int shown = std::min(6, profileKnown ? std::max(starFloor, currentStars) : starFloor);
    const GridLayout* grid = cell.Parent()->GetComponent<GridLayout>();
    const float cellWidth = grid ? grid->Options().cell.x : 190;
    // Fits the stars into the cell: 12 is the plate's side padding, 28 the width of the current
    // count, and 2 the gap before each star. In a 190 wide cell five stars get (154 - 12 - 28 -
    // 10) / 5 = 20.8, and a single one is held at 28.
    const float star = std::clamp((std::max(90.f, cellWidth - 36) - 12 - 28 - 2.f * shown) / shown, 17.f, 28.f);
    const Widget content = cell["BoxContent"];
    const Widget row = content.Add("GuaranteedStarFloorRow").MinSize({-1, star + 10}).Preferred({-1, star + 10});
    // A new child is added last, so the row is moved up to stand directly below the portrait.
    row->SetSiblingIndex(content["Icon"]->SiblingIndex() + 1);
    const Widget plate = row.Add("GuaranteedStarFloor")
                             .Centered({2.f * shown + star * shown + 40, star + 10})
                             .Sliced(PathStarPlate, {0.12f, 0.035f, 0.2f, 0.96f})
                             .Outline(_theme.accent.WithAlpha(0.32f), {1, -1})
                             .Row({.spacing = 2, .align = Align::Center, .padding = {6, 5, 6, 5}});
    const std::string current = profileKnown ? std::to_string(std::clamp(currentStars, 0, 6)) : "?";
    ApplyTitleFont(plate.Add("CurrentStarFloor")
                       .Size({28, star})
                       .Text(current + ">", {.size = 18, .bold = true, .color = {0.91f, 0.86f, 0.96f, 1}}));
    for (int index = 1; index <= shown; ++index)
        plate.Add("Star_" + std::to_string(index)).Size({star, star}).Icon(PathStarOn, {1, 0.82f, 0.24f, 1});
    return true;
}

// Each part is looked up and tested by itself, so a box without a frame or label still gets the
// rest of its styling.
void Popup::ConfigurePremiumRewardCell(const Widget& cell) const {
    if (!cell) return;
    if (const Widget frame = cell["Frame"]) frame.Outline(_theme.accent.WithAlpha(0.24f), {1.5f, -1.5f});
    if (const Widget content = cell["BoxContent"]; content && content->GetComponent<ColumnLayout>()) {
        LineOptions& options = content->GetComponent<ColumnLayout>()->Edit();
        // Replaces the top and bottom padding and keeps the sides the box was built with.
        options.padding = {options.padding.left, 7, options.padding.right, 5};
        options.spacing = 1;
    }
    SetHeight(cell["BoxContent/Icon"], 62, 74);
    if (Text* count = TextOf(cell["BoxContent/Count"])) {
        ApplyTitleFont(cell["BoxContent/Count"]);
        count->Edit().wrap = false;
        count->SetAutoSize(14, 25);
        count->Edit().overflow = TextOverflow::Ellipsis;
        count->Edit().maxLines = 1;
        SetHeight(cell["BoxContent/Count"], 30, 30);
    }
    if (Text* label = TextOf(cell["BoxContent/Label"])) {
        ApplyBodyFont(cell["BoxContent/Label"]);
        label->SetAutoSize(11, 17);
        label->Edit().wrap = true;
        label->Edit().overflow = TextOverflow::Ellipsis;
        label->Edit().maxLines = 4;
        label->Edit().lineSpacing = -3;
        SetHeight(cell["BoxContent/Label"], 58, 58);
    }
}

// The plain pack's counterpart of the premium styling. It uses no theme colour, leaves frame and
// padding alone, and allows larger text but fewer label lines.
void Popup::ConfigureStoreRewardCell(const Widget& cell) {
    if (!cell) return;
    SetHeight(cell["BoxContent/Icon"], 66, 76);
    if (Text* count = TextOf(cell["BoxContent/Count"])) {
        ApplyTitleFont(cell["BoxContent/Count"]);
        count->SetAutoSize(16, 28);
        count->Edit().wrap = false;
        SetHeight(cell["BoxContent/Count"], 30, 30);
    }
    if (Text* label = TextOf(cell["BoxContent/Label"])) {
        ApplyBodyFont(cell["BoxContent/Label"]);
        label->SetAutoSize(12, 18);
        label->Edit().wrap = true;
        label->Edit().overflow = TextOverflow::Ellipsis;
        label->Edit().maxLines = 3;
        SetHeight(cell["BoxContent/Label"], 42, 42);
    }
}

void Popup::ConfigureHeroProgressionCell(const Widget& cell, bool hasDetails) {
    if (!cell) return;
    SetHeight(cell["BoxContent/Icon"], 62, 68);
    if (Text* count = TextOf(cell["BoxContent/Count"])) {
        // Lowers the upper bound alone; the minimum of 14 from the premium styling stays.
        count->Edit().maxSize = 22;
        SetHeight(cell["BoxContent/Count"], 28, 28);
    }
    if (Text* label = TextOf(cell["BoxContent/Label"])) {
        // Without details the label is just the hero's name, so one line and a height of 34 do;
        // with them it needs three lines and 50.
        label->Edit().maxLines = hasDetails ? 3 : 1;
        SetHeight(cell["BoxContent/Label"], hasDetails ? 50 : 34, hasDetails ? 50 : 34);
    }
}

}  // namespace qv
