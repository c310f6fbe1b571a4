/*
 * Shows the ladder rewards that were just granted as a scrolling column of cards, one for each
 * reward in the order given. Show ignores an empty list; otherwise it makes an overlay and has
 * Build size the window from the number of cards, then BuildCard fills each card and AddTile each
 * reward in it. The rewards are only read while building, and the component has no fields. Closing
 * destroys the overlay and claims nothing, as no call to the backend is made here.
 */
#include "arena/ui/ladder_reward_popup.h"

#include "base/date_time.h"
#include "base/format.h"
#include "base/strings.h"
#include "core/profile/profile_records.h"
#include "engine/ui/ui.h"
#include "ui/common/back_key.h"
#include "ui/common/popup_frame.h"
#include "ui/common/ui_gentle_pulse.h"

namespace qv {
namespace {

constexpr float kCardHeight = 230;
// The card height plus a gap of 16. Build writes the same 16 into the content height, so the two
// must change together.
constexpr float kCardStep = 246;

TextStyle Bold(float size, Color color = kWhite, TextAlign align = TextAlign::Center) {
    return {.size = size, .bold = true, .color = color, .align = align, .wrap = false};
}

// The label also names the widget, with underscores for spaces: "ZIREZO SHARDS" gives
// RewardTile_ZIREZO_SHARDS. The minimum size equals the preferred one, so that the row cannot
// squeeze a tile.
void AddTile(Widget row, const char* icon, const std::string& amount, const std::string& label, Color accent) {
    Widget tile = row.Add("RewardTile_" + Replace(label, " ", "_"))
                      .Preferred({152, 154})
                      .MinSize({152, 154})
                      .Sliced("ui/slot_empty", {0.08f, 0.08f, 0.13f, 0.94f});
    tile.Add("IconGlow").Top({96, 96}, {0, -16}).Image("ui/glow", accent.WithAlpha(0.3f)).CatchTaps(false);
    tile.Add("Icon").Top({58, 58}, {0, -35}).Icon(icon);
    tile.Add("Amount").Bottom({136, 34}, {0, 39}).Text(amount, Bold(27, accent));
    tile.Add("Label")
        .Bottom({140, 24}, {0, 13})
        .Text(label, {.size = 16, .bold = true, .color = {0.92f, 0.9f, 0.98f, 1}, .minSize = 12, .wrap = false});
}

}  // namespace

QV_COMPONENT(LadderRewardPopup);

// Ranks 1 to 3 have colors of their own here and in RankAccent; any other value, 0 and below
// included, falls through to the last one.
Color LadderRewardPopup::RankCardTint(int rank) {
    if (rank == 1) return {0.24f, 0.19f, 0.10f, 0.98f};
    if (rank == 2) return {0.20f, 0.21f, 0.27f, 0.98f};
    if (rank == 3) return {0.25f, 0.17f, 0.12f, 0.98f};
    return {0.14f, 0.12f, 0.19f, 0.98f};
}

Color LadderRewardPopup::RankAccent(int rank) {
    if (rank == 1) return {1.0f, 0.82f, 0.25f, 1};
    if (rank == 2) return {0.80f, 0.86f, 0.95f, 1};
    if (rank == 3) return {0.90f, 0.55f, 0.30f, 1};
    return {0.66f, 0.57f, 0.92f, 1};
}

std::string LadderRewardPopup::ShortDate(const std::string& dateUtc) {
    constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::optional<DateTime> date = DateTime::Parse(dateUtc);
    // Months count from 1 and the array from 0: month 8 reads kMonths[7], "Aug". A text that does
    // not parse is returned unchanged.
    return date ? fmt::format("{} {}", kMonths[date->Month() - 1], date->Day()) : dateUtc;
}

void LadderRewardPopup::Show(const std::vector<PendingLadderReward>& rewards) {
    if (rewards.empty()) return;
    Widget root = Widget::Overlay("LadderRewardPopup", 5600);
    root->KeepAcrossScenes();
    root.With<LadderRewardPopup>().Build(rewards);
}

void LadderRewardPopup::Build(const std::vector<PendingLadderReward>& rewards) {
    const int count = std::max(1, static_cast<int>(rewards.size()));
    // The cards, the gaps between them and 18 of padding at either end: 266 for one card, 512 for
    // two, 758 for three.
    const float contentHeight = count * kCardHeight + (count - 1) * 16.0f + 36;
    const float visible = std::min(contentHeight, 520.0f);
    // 178 and 134 are the space above and below the scroll area, the same numbers as in its
    // Stretch below. One card would need 266 + 312 = 578 and is raised to 620; two give 824; three
    // or more stop at 520 + 312 = 832 and scroll.
    const float height = std::clamp(visible + 178 + 134, 620.0f, 900.0f);

    Widget root(this);
    root.Add("Dim").Stretch().Image({0, 0, 0, 0.82f}).TapArea(this, &LadderRewardPopup::Close);
    Widget window = PopupFrame::Dress(root.Add("Window").Centered({860, height}));
    BackKey::Join(window, [this] { Close(); });
    PopupFrame::TitleBand(window, "ARENA REWARDS", 620);
    PopupFrame::CloseButton(window, [this] { Close(); });
    window.Add("Subtitle")
        .Top({690, 32}, {0, -100})
        .Text("Earned while you were away",
              {.size = 24, .color = {0.86f, 0.83f, 0.92f, 1}, .wrap = false, .italic = true});
    window.Add("HeaderDivider").Top({560, 2}, {0, -149}).Image({0.85f, 0.72f, 0.42f, 0.45f}).CatchTaps(false);
    Widget content = window.Add("Scroll")
                         .Stretch({58, 178, 58, 134})
                         .ScrollContent({.elasticity = 0.08f, .deceleration = 0.12f, .sensitivity = 24});
    // The cards are placed by hand, so nothing else gives the content its height. The two Parent
    // steps below climb from the content to the widget with the ScrollView, and so depend on how
    // ScrollContent nests them.
    content.Size({0, contentHeight});
    // Only a list taller than the window scrolls.
    if (contentHeight <= visible + 2) content.Parent().Parent().With<ScrollView>().SetEnabled(false);
    // `y` is the middle of a card. BuildCard adds half a card to get its top edge: -133 + 115 =
    // -18 for the first, which is the top padding, and -264 for the second.
    float y = -133;
    for (const PendingLadderReward& reward : rewards) {
        BuildCard(content, reward, y);
        y -= kCardStep;
    }
    // The halo is larger than the button and lies around it, so it must let taps through.
    window.Add("GreatHalo")
        .Bottom({478, 156}, {0, 10})
        .Image("ui/glow", {0.46f, 1, 0.58f, 0.5f})
        .CatchTaps(false)
        .With<UIGentlePulse>();
    window.Add("GreatButton")
        .Bottom({360, 92}, {0, 34})
        .Button("ui/button_green", this, &LadderRewardPopup::Close)
        .Label("GREAT!", {.size = 34, .bold = true, .wrap = false, .spacing = 2});
}

void LadderRewardPopup::BuildCard(Widget content, const PendingLadderReward& reward, float y) {
    const Color accent = RankAccent(reward.rank);
    Widget card = content.Add(fmt::format("Reward_Rank_{}", reward.rank))
                      .AlongTop(kCardHeight, y + kCardHeight / 2)
                      .Sliced("ui/panel", RankCardTint(reward.rank));
    card.Add("Border").Stretch().Sliced("ui/outline", accent).CatchTaps(false);
    Widget block = card.Add("RankBlock").Left({190, 190}, {0, 4});
    block.Add("BadgeGlow").Centered({190, 190}, {0, 0}).Image("ui/glow", accent.WithAlpha(0.32f)).CatchTaps(false);
    Widget badge = block.Add("RankBadge").Centered({112, 132}).Sliced("ui/frame_epic");
    badge.Add("Crown").Top({42, 42}, {0, -14}).Icon("icon/crown");
    badge.Add("Rank").AlongBottom(44, 16, 4).Text(fmt::format("#{}", reward.rank), Bold(34, {1, 0.88f, 0.34f, 1}));
    // A reward without a tier label reads "RANKED". A label too long for the box ends in an
    // ellipsis, since wrapping is off.
    card.Add("Tier")
        .Box(178, 34, 310, 42)
        .Text(ToUpper(reward.tierLabel.empty() ? "Ranked" : reward.tierLabel),
              {.size = 27, .bold = true, .align = TextAlign::Left, .wrap = false, .overflow = TextOverflow::Ellipsis});
    if (!reward.dateUtc.empty()) {
        card.Add("Date")
            .Box(180, 70, 260, 28)
            .Text(ShortDate(reward.dateUtc), Bold(18, {1, 0.78f, 0.44f, 0.9f}, TextAlign::Left));
    }
    // The insets of 38 leave 230 - 76 = 154, exactly the height of a tile. Two tiles need 2 * 152
    // + 24 = 328 across, so a third would not fit without smaller tiles or a smaller left inset.
    Widget items = card.Add("RewardItems").Stretch({390, 38, 26, 38}).Row({.spacing = 24, .align = Align::Right});
    AddTile(items, "icon/gem", Grouped(reward.gems), "GEMS", {0.55f, 0.86f, 1, 1});
    // The gems tile is there even for 0 gems, so a card is never without a tile; the shards tile
    // appears only when there are some.
    if (reward.shardCount > 0) {
        AddTile(items, "icon/hero_shard", fmt::format("x{}", reward.shardCount), "ZIREZO SHARDS", {0.92f, 0.62f, 1, 1});
    }
}

void LadderRewardPopup::Close() { Widget(this).Destroy(); }

}  // namespace qv
