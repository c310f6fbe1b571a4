/*
 * Builds the cards of the result page as widget trees and animates them. A caller picks a Look by
 * rarity or by inventory key, puts it in a Card and spawns that into a grid; both card shapes
 * share the frame and icon helpers and return the frame. StaggerGrid works on the children that
 * the grid has at that moment, so it must run after the cards are spawned. Nothing is kept between
 * calls.
 */
#include "prep/sweep/sweep_cards.h"

#include <cmath>

#include "base/random.h"
#include "base/strings.h"
#include "engine/ui/ui.h"
#include "prep/sweep/sweep_style.h"
#include "ui/common/sweep_dialog_assets.h"

namespace qv::SweepCards {
namespace {

using namespace SweepStyle;

constexpr Color kEpicViolet{0.85f, 0.5f, 1};
constexpr Color kLegendaryOrange{1, 0.62f, 0.2f};

// The child is named after its label, so "Iron Ore" on a tall card becomes "Tall_Iron_Ore". A
// Plain look returns early with the shared row sprite, undarkened.
Widget AddFrame(const Widget& grid, std::string_view prefix, const Card& card, float width) {
    const Widget frame = grid.Add(std::string(prefix) + Replace(card.label, " ", "_")).Preferred({width, -1});
    if (card.look.frame == Frame::Plain) return frame.Sliced("ui/row");
    const SweepDialogAssets& art = SweepDialogAssets::Load();
    // Darkened, so that the figures on it can be read.
    return frame.Sliced(card.look.frame == Frame::Rare ? art.slotFrameRare : art.slotFrameEpic, {0.55f, 0.52f, 0.62f});
}

void AddIcon(const Widget& window, const std::string& icon) {
    window.Sliced("ui/fill_small").Mask(false).Add("Icon").Stretch().Icon(icon);
}

}  // namespace

Look LookForRarity(Rarity rarity) {
    switch (rarity) {
        case Rarity::Uncommon: return {{0.6f, 1, 0.5f}, Frame::Rare};
        case Rarity::Rare: return {{0.4f, 0.85f, 1}, Frame::Rare};
        case Rarity::Epic: return {kEpicViolet, Frame::Epic};
        case Rarity::Legendary: return {kLegendaryOrange, Frame::Epic};
        default: return {{0.88f, 0.88f, 0.88f}};
    }
}

Look LookForMaterialKey(std::string_view key) {
    // The order matters, because the first word found in the key wins: "RelicShardLegendary" takes
    // the first row, and "UpgradeSteelIngot" falls through to the last. A key with none of these
    // words gets white and a plain frame.
    constexpr std::pair<std::string_view, Look> kLooks[] = {
        {"Legendary", {kLegendaryOrange, Frame::Epic}},
        {"Epic", {kEpicViolet, Frame::Rare}},
        {"Stardust", {Gold, Frame::Epic}},
        {"Mythril", {kEpicViolet, Frame::Rare}},
        {"Steel", {{0.7f, 0.85f, 1}, Frame::Plain}},
    };
    for (const auto& [word, look] : kLooks) {
        if (ContainsText(key, word)) return look;
    }
    return {kWhite};
}

Widget SpawnRewardCard(const Widget& grid, const Card& card) {
    const Widget frame = AddFrame(grid, "Card_", card, 400);
    AddIcon(frame.Add("Window").Left({96, 96}, {18, 0}), card.icon);
    frame.Add("Value").Stretch({128, 18, 12, 50}).Text(card.value, Title(56, card.look.color, Align::Left));
    frame.Add("Label").Stretch({128, 84, 12, 22}).Text(ToUpper(card.label), Body(22, TextMuted, Align::Left));
    return frame;
}

Widget SpawnTallCard(const Widget& grid, const Card& card) {
    const Widget frame = AddFrame(grid, "Tall_", card, 220);
    AddIcon(frame.Add("Window").Top({76, 76}, {0, -12}), card.icon);
    frame.Add("Value").AlongBottom(54, 36, 8).Text(card.value, Title(44, card.look.color));
    frame.Add("Label").AlongBottom(28, 12, 10).Text(card.label, Body(22, TextMuted));
    return frame;
}

void StaggerGrid(const Widget& grid, float startDelay, float delayBetween, float fadeDuration) {
    float delay = startDelay;
    for (const Widget card : grid->Children()) {
        // With a start of 0.1 and a step of 0.08, the third card begins at 0.26 s.
        Tween::Fade(card.Group(0), 1, fadeDuration).Eased(Ease::Linear).Delay(delay).Unscaled();
        delay += delayBetween;
    }
}

void TriggerParticleBurst(const Widget& anchor, Color tint, int count) {
    for (int i = 0; i < count; ++i) {
        const Widget spark = anchor.Add("Spark").Centered({14, 14}).Rotation(45).Scale(0.4f).Image(tint);
        // Twelve sparks stand 30 degrees apart, and the jitter of 0.25 radians is about 14
        // degrees, so neighbours do not swap places. A count of zero skips the loop and with it
        // the division.
        const float angle = kTau * i / count + Random::Range(-0.25f, 0.25f);
        const Vec2 target = Vec2{std::cos(angle), std::sin(angle)} * Random::Range(90.0f, 160.0f);
        const auto fly = [=](float p) {
            spark.Position(target * Eased(Ease::OutCubic, p))
                .Scale(0.4f + 0.9f * Eased(Ease::SmoothStep, p))
                .Tint(tint.WithAlpha(1 - p));
        };
        // Each spark owns its own tween and destroys itself at the end, so the anchor does not
        // collect dead sparks.
        Tween::Value(spark.AsOwner(), 0, 1, Random::Range(0.7f, 1.1f), fly)
            .Eased(Ease::Linear)
            .Unscaled()
            .OnComplete(spark.AsOwner(), [spark] { spark.Destroy(); });
    }
}

}  // namespace qv::SweepCards
