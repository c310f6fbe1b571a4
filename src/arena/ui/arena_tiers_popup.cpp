/*
 * Shows a popup with the arena's reward tiers, one row for each entry of kTiers that
 * LadderRewardTiers has a reward for, the player's own row in green. Show makes an overlay, puts
 * the component on it and runs Build, which fills it from the rank given at that moment; a later
 * change of rank needs a new popup. The component has no fields. The dimmed backdrop, the back
 * key, the cross and the bottom button all lead to Close, which destroys the overlay with
 * everything in it.
 */
#include "arena/ui/arena_tiers_popup.h"

#include "arena/rules/ladder_reward_tiers.h"
#include "base/format.h"
#include "base/strings.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/ui.h"
#include "ui/common/back_key.h"
#include "ui/common/popup_frame.h"

namespace qv {
namespace {

constexpr Color kInTier{0.3f, 0.62f, 0.3f, 0.55f};
constexpr Color kOtherTier{0.16f, 0.15f, 0.24f, 0.92f};

// The tier art of a range, best first.
const char* ShieldOf(size_t index) {
    constexpr const char* kShields[] = {"icon/tier_champion", "icon/tier_silver", "icon/tier_bronze",
                                        "icon/tier_gold",     "icon/tier_steel",  "icon/tier_iron"};
    // There are seven tiers but six pictures, so the index is capped: 5 (ranks 51-200) and 6 (rank
    // 201+) both get the iron shield.
    return kShields[std::min<size_t>(index, std::size(kShields) - 1)];
}

TextStyle Bold(float size, Color color, TextAlign align = TextAlign::Left) {
    return {.size = size, .bold = true, .color = color, .align = align, .wrap = false};
}

// `x` is the left edge of the chip. The amount starts 56 further on, 8 past the 48-wide icon, and
// has 96 of room, so a chip takes up 152.
void AddChip(Widget row, float x, const char* icon, Color color, const std::string& amount) {
    row.Add("ChipIcon").Left({48, 48}, {x, 0}).Pivot({0, 0.5f}).Icon(icon);
    row.Add("ChipAmt").Left({96, 40}, {x + 56, 0}).Pivot({0, 0.5f}).Text(amount, Bold(26, color));
}

}  // namespace

QV_COMPONENT(ArenaTiersPopup);

bool ArenaTiersPopup::IsPlayerInTier(int currentRank, int tierRank) {
    // A rank below 1 belongs to no tier, so no row is marked.
    if (currentRank < 1) return false;
    const std::optional<PendingLadderReward> mine = LadderRewardTiers::ForRank(currentRank);
    const std::optional<PendingLadderReward> tier = LadderRewardTiers::ForRank(tierRank);
    // Comparing labels leaves the tier limits to LadderRewardTiers: rank 7 is in the tier that
    // starts at 4 if both ranks get the same label. Tiers that shared a label would be marked
    // together.
    return mine && tier && mine->tierLabel == tier->tierLabel;
}

void ArenaTiersPopup::Show(int currentRank) {
    Widget root = Widget::Overlay("ArenaTiersPopup", 5500);
    root->KeepAcrossScenes();
    root.With<ArenaTiersPopup>().Build(currentRank);
}

void ArenaTiersPopup::Build(int currentRank) {
    Widget root(this);
    root.Add("Dim").Stretch().Image({0, 0, 0, 0.82f}).TapArea(this, &ArenaTiersPopup::Close);
    Widget window = PopupFrame::Dress(root.Add("Window").Centered({880, 880}));
    BackKey::Join(window, [this] { Close(); });
    PopupFrame::TitleBand(window, "ARENA REWARDS", 620);
    PopupFrame::CloseButton(window, [this] { Close(); }).Named("X");
    window.Add("Subtitle")
        .Top({560, 34}, {0, -96})
        .Text("- Zirezo shards -", {.size = 24, .color = {1, 0.84f, 0.48f, 1}, .wrap = false, .italic = true});
    Widget content =
        window.Add("Scroll").Centered({824, 560}, {0, -28}).ScrollContent().Column({.spacing = 16}).FitHeight();
    for (size_t index = 0; index < std::size(kTiers); ++index) {
        const Tier& tier = kTiers[index];
        const std::optional<PendingLadderReward> reward = LadderRewardTiers::ForRank(tier.rank, "");
        // A skipped tier still uses up its index, so the shields of the rows after it stay the
        // same.
        if (!reward) continue;
        const bool mine = IsPlayerInTier(currentRank, tier.rank);
        Widget row = content.Add(fmt::format("Tier_{}", reward->rank))
                         .Preferred({788, 116})
                         .Sliced("ui/row", mine ? kInTier : kOtherTier);
        row.Add("Shield").Left({88, 88}, {18, 0}).Pivot({0, 0.5f}).Icon(ShieldOf(index));
        row.Add("Name")
            .Left({250, 40}, {120, 22})
            .Pivot({0, 0.5f})
            .Text(ToUpper(reward->tierLabel), Bold(26, mine ? Color{0.66f, 1, 0.78f, 1} : Color{1, 0.95f, 0.86f, 1}));
        row.Add("Sub").Left({250, 28}, {122, -24}).Pivot({0, 0.5f}).Text(tier.range, Bold(20, {1, 0.82f, 0.55f, 1}));
        // The shards follow the gems at 530, or move up to 380 when the tier gives no gems, so
        // that no gap is left.
        float x = 380;
        if (reward->gems >= 1) {
            AddChip(row, x, "icon/gem", {0.55f, 0.85f, 1, 1}, Grouped(reward->gems));
            x = 530;
        }
        if (reward->shardCount > 0)
            AddChip(row, x, "icon/hero_shard", {0.85f, 0.5f, 1, 1}, fmt::format("x{}", reward->shardCount));
    }
    window.Add("CloseButton")
        .Bottom({300, 84}, {0, 46})
        .Button("ui/button_gray", this, &ArenaTiersPopup::Close)
        .Label("CLOSE", Bold(30, kWhite, TextAlign::Center));
}

void ArenaTiersPopup::Close() { Widget(this).Destroy(); }

}  // namespace qv
