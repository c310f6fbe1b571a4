/*
 * Supplies the shared body of the weekly rewards popups: frame, column headers, reward rows, notes
 * and buttons. A derived popup calls BuildFrame first, since it sets the font and the panel that
 * the other steps build on. BuildRows then asks the given function for the reward at each sample
 * rank and draws those that exist. Header and cells take their positions from one column table,
 * and the ways to close set up here go through the virtual Close, so a derived popup can drop its
 * own pointer first.
 */
#include "events/rewards/weekly_event_rewards_popup.h"

#include <fmt/format.h>

#include "base/enum.h"
#include "base/format.h"
#include "base/strings.h"
#include "core/definitions/item_data.h"
#include "core/definitions/item_database.h"
#include "engine/assets/assets.h"
#include "events/rewards/weekly_event_reward_texts.h"
#include "ui/common/back_key.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/popup_frame.h"

namespace qv {
namespace {

using namespace WeeklyEventRewardTexts;

// A macro rather than a constant, because the paths below are joined from adjacent string literals
// at compile time.
#define QV_COMPONENT_PATH "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/"
constexpr const char* FontPath = "Assets/Art/Fonts/Cinzel-Bold SDF.asset";
constexpr const char* GemIconPath = QV_COMPONENT_PATH "UI_Etc/Resource_Icon_Gem.png";
constexpr const char* ShardIconPath = QV_COMPONENT_PATH "Icon_ItemIcons/NoShadow/128/icon_gemstone_rune.png";
constexpr const char* TomeFallbackPath = QV_COMPONENT_PATH "Icon_ItemIcons/NoShadow/128/icon_book_1.png";
#undef QV_COMPONENT_PATH

struct Column {
    const char* header;
    float x;
    float width;
};
// Positions are measured from the left edge of a 980 wide row. The last column ends at 780 + 190 =
// 970, so a wider one would run past the row.
constexpr Column kColumns[] = {
    {"Rank", 26, 210}, {"Gems", 270, 150}, {"Relic Shards", 478, 250}, {"Skill Tome", 780, 190}};

// Low enough that the arena's rules fit between the last row and its milestone track.
constexpr float kRowHeight = 52;
// The least that a cell shrinks to: a long tome's name stays readable in the smallest window.
constexpr float kSmallestCellText = 17;

bool IsTopRank(int rank) { return rank >= 1 && rank <= 3; }

// A key that names no item category, a category without item data and an icon that fails to load
// all lead to the fallback sprite.
Sprite ItemIcon(std::string_view key, const char* fallback) {
    const auto category = ParseEnum<ItemCategory>(key);
    const ItemData* item = category ? ItemDatabase::GetItem(*category) : nullptr;
    const Sprite icon = item ? Assets::TryLoadSprite(item->icon) : Sprite{};
    return icon ? icon : Assets::TryLoadSprite(fallback);
}

}  // namespace

Sprite WeeklyEventRewardsPopup::LoadTomeSprite(std::string_view key) { return ItemIcon(key, TomeFallbackPath); }
Sprite WeeklyEventRewardsPopup::LoadRelicShardSprite(std::string_view key) { return ItemIcon(key, ShardIconPath); }
// Ignores the key, so each row gets the same rune; a derived popup overrides this to show icons by
// key.
Sprite WeeklyEventRewardsPopup::ShardIconFor(std::string_view) const { return Assets::TryLoadSprite(ShardIconPath); }

// Destroys the whole overlay canvas, not just this component. Overrides clear their static pointer
// and then call this.
void WeeklyEventRewardsPopup::Close() { Widget(this).RootCanvas().Destroy(); }

Widget WeeklyEventRewardsPopup::AddText(const Widget& parent, std::string_view name, std::string_view text, float size,
                                        Color color, Align align, bool wrap, float minSize) const {
    return parent.Add(name).Text(
        text,
        {.size = size, .bold = true, .color = color, .align = align, .font = _font, .minSize = minSize, .wrap = wrap});
}

void WeeklyEventRewardsPopup::BuildFrame(const Frame& frame) {
    // Must come before the first AddText, which reads the font. A missing asset gives a default
    // FontSource instead.
    _font = Assets::Has(FontPath) ? FontSource(FontPath) : FontSource();
    const Widget root(this);
    // A press on the dimmed area around the panel closes the popup, as the back key below does.
    root.Add("Dim").Stretch().Image({0, 0, 0, 0.64f}).Button(this, [this] { Close(); }).NoFeedback();
    BackKey::Join(root, [this] { Close(); });
    // Opened from the event hub, it holds the menu's lessons and offers back as the hub does.
    OverlayRegistry::Join(this, OverlayKind::EventHubPopup);
    _panel = PopupFrame::Dress(root.Add("Panel").Centered(frame.panelSize));
    _panel.Add(frame.iconName).Place({0, 1}, {frame.iconSize, frame.iconSize}, {98, -76}).Icon(frame.icon);
    PopupFrame::TitleBand(_panel, frame.title, 680);
    PopupFrame::CloseButton(_panel, [this] { Close(); });
    // Anchored to both sides of the panel, so the inset is taken from its width: 1180 with an
    // inset of 330 leaves 850 for the text.
    AddText(_panel, "Subtitle", frame.subtitle, 23, MutedText, Align::Center, true)
        .Anchors({0, 1}, {1, 1})
        .Pivot({0.5f, 1})
        .Position({0, -96})
        .Size({-frame.subtitleInset, 62});
    BuildHeader();
}

void WeeklyEventRewardsPopup::BuildHeader() {
    // As wide as the rows and centred like them, which keeps the headers above their cells. It
    // ends at 164 + 42 = 206, just short of the rows' start at 212.
    const Widget header = _panel.Add("Header").Place({0.5f, 1}, {980, 42}, {0, -164}, {0.5f, 1});
    for (const Column& column : kColumns) {
        AddText(header, fmt::format("Header_{}", column.header), ToUpper(column.header), 19, Gold, Align::Left)
            .Place({0, 0.5f}, {column.width, 34}, {column.x, 0}, {0, 0.5f});
    }
}

void WeeklyEventRewardsPopup::BuildRows(const std::function<std::optional<WeeklyBossEventReward>(int rank)>& tierFor) {
    // With 52 high rows and gaps of 6, seven rows take 7 * 52 + 6 * 6 = 400 of the 438. They would
    // end 612 below the panel's top, which in the arena's 930 high panel is 318 above the bottom,
    // just clear of its rules note at 240 + 74 = 314.
    const Widget rows =
        _panel.Add("Rows")
            .Place({0.5f, 1}, {980, 438}, {0, -212}, {0.5f, 1})
            .Column(
                {.spacing = 6, .align = Align::Top, .controlWidth = true, .controlHeight = true, .expandWidth = true});
    for (const int rank : SampleRanks) {
        // A rank without a reward adds no row and leaves no gap, because the column stacks only
        // the rows that exist.
        if (const auto reward = tierFor(rank)) BuildRow(rows, rank, *reward);
    }
}

// The sample rank names the row and decides the gold highlight for ranks 1 to 3, while the visible
// label comes from the tier and may stand for a range of ranks.
void WeeklyEventRewardsPopup::BuildRow(const Widget& rows, int sampleRank, const WeeklyBossEventReward& reward) {
    const Widget row =
        rows.Add(fmt::format("RewardRow_{}", sampleRank))
            .Preferred({-1, kRowHeight})
            .MinSize({-1, kRowHeight})
            .Image(IsTopRank(sampleRank) ? Color{0.22f, 0.13f, 0.035f, 0.86f} : Color{0.035f, 0.05f, 0.09f, 0.78f});
    AddText(row, "Text_" + Replace(reward.tierLabel, " ", ""), reward.tierLabel, 23,
            IsTopRank(sampleRank) ? Gold : TextColor, Align::Left, false, 15)
        .Place({0, 0.5f}, {218, 44}, {26, 0}, {0, 0.5f});
    AddCell(row, kColumns[1].x, kColumns[1].width, Assets::TryLoadSprite(GemIconPath), Grouped(reward.gems));
    // The shard icon goes through the virtual hook, so a derived popup can change it; the tome
    // icon on the next cell is looked up the same way for all popups.
    AddCell(row, kColumns[2].x, kColumns[2].width, ShardIconFor(reward.relicShardKey),
            fmt::format("{} {}", reward.relicShardCount, ShortShardName(reward.relicShardKey)));
    AddCell(row, kColumns[3].x, kColumns[3].width, LoadTomeSprite(reward.tomeKey), FormatTomeReward(reward));
}

// The 40 wide icon and a gap of 8 take the first 48 units of the column. For gems, at 270 with
// width 150, the value starts at 318 and has 102 left; longer text shrinks down to the smallest
// cell size.
void WeeklyEventRewardsPopup::AddCell(const Widget& row, float x, float width, const Sprite& icon,
                                      const std::string& value) const {
    row.Add("Icon").Place({0, 0.5f}, {40, 40}, {x, 0}, {0, 0.5f}).Icon(icon);
    AddText(row, "Value", value, 21, TextColor, Align::Left, false, kSmallestCellText)
        .Place({0, 0.5f}, {width - 48, 42}, {x + 48, 0}, {0, 0.5f});
}

void WeeklyEventRewardsPopup::BuildNote(const std::string& text) {
    AddText(_panel, "Note", text, 21, {0.85f, 0.88f, 1, 1}, Align::Center, true)
        .Anchors({0, 0}, {1, 0})
        .Pivot({0.5f, 0})
        .Position({0, 132})
        .Size({-200, 56});
}

// Positions are relative to the middle of the panel's bottom edge, so a negative x lies to the
// left.
Widget WeeklyEventRewardsPopup::AddButton(std::string_view name, std::string_view label, std::string_view sprite,
                                          Vec2 position, Vec2 size, Action onClick) {
    const Widget button =
        _panel.Add(name).Place({0.5f, 0}, size, position).Sliced(sprite).Button(this, std::move(onClick));
    // The name "Text" is relied on by the arena popup, which finds its claim button's label by it.
    // Long labels shrink from 25 down to 16 rather than wrap.
    AddText(button, "Text", label, 25, kWhite, Align::Center, false, 16).Stretch();
    return button;
}

}  // namespace qv
