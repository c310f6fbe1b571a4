// The cinematic's widgets and their motion.
#include "app/audio_manager.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/random.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/item_database.h"
#include "engine/ui/ui.h"
#include "shop/chest_open_cinematic.h"
#include "shop/shop_overlay.h"
#include "ui/common/back_key.h"
#include "ui/common/popup_frame.h"
#include "ui/common/reward_box_ui.h"

namespace qv {
namespace {

constexpr float BoxW = 184;
constexpr float BoxH = 180;
constexpr float BoxSpacing = 18;
constexpr int MaxColumns = 4;
constexpr float GridGapBelowChest = 32;
constexpr float kChestSide = 260;
constexpr Vec2 kChestTarget{0, 130};
// Both a floor and a starting size: PanelWidthFor and LayoutRewardGrid never go below it, and
// Build uses its height as it is.
constexpr Vec2 kLeastPanelSize{640, 620};
constexpr const char* kContinueHint = "TAP TO CONTINUE";

struct TierLook {
    Color glow;
    float rayAlpha;
};
// Indexed by _tier, so there must be one entry for each tier from 0 to 3. Build makes rays only
// above tier 0, so it doesn't need the first entry's rayAlpha.
constexpr TierLook kTierLooks[] = {
    {{1, 0.88f, 0.5f, 1}, 0.35f},
    {{0.55f, 0.85f, 1, 1}, 0.35f},
    {{0.8f, 0.5f, 1, 1}, 0.5f},
    {{1, 0.78f, 0.25f, 1}, 0.65f},
};

// Of so many boxes side by side, with their gaps.
float Span(int count, float box, float gap) { return static_cast<float>(count) * (box + gap) - gap; }

// Leaves 120 units beside the scaled boxes. Four columns at full scale give 4 * 202 - 18 + 120 =
// 910, while two give 506 and are raised to 640.
float PanelWidthFor(int columns, float scale) {
    return std::max(kLeastPanelSize.x, Span(columns, BoxW, BoxSpacing) * scale + 120);
}

struct RewardVisual {
    SpriteSource icon;
    std::string label;
    Color labelColor;
    Rarity frameRarity;
};

// Picks icon, label, label color and frame for one star reward. Gold, gems and energy have fixed
// looks, while shards and items take theirs from the databases by reward.id.
RewardVisual ResolveStarRewardVisual(const ChapterStarReward& reward) {
    const auto inRarity = [](const SpriteSource& icon, std::string label, Rarity rarity) {
        return RewardVisual{icon, std::move(label), RewardBoxUI::RarityColorFor(rarity), rarity};
    };
    switch (reward.type) {
        case ChapterStarRewardType::Gold: return {"icon/coins", "Gold", {0.78f, 0.55f, 0.1f, 1}, Rarity::Common};
        case ChapterStarRewardType::Gems: return {"icon/gem", "Gems", {0.2f, 0.45f, 0.75f, 1}, Rarity::Rare};
        case ChapterStarRewardType::Energy:
            return {"icon/energy", "Energy", {0.45f, 0.78f, 0.25f, 1}, Rarity::Uncommon};
        case ChapterStarRewardType::HeroShards: {
            const HeroData* hero = HeroDatabase::GetByNameOrId(reward.id);
            // A hero that is not found still gets a box, with an empty sprite, a Rare frame and
            // the reward's own display name.
            return inRarity(hero ? RewardBoxUI::ResolveIcon(ChestLootRoller::HeroShardKey(hero->heroName)) : Sprite(),
                            reward.displayName + " Shards", hero ? hero->rarity : Rarity::Rare);
        }
        // Every type without a case above is looked up as an item. If there is no such item, the
        // box keeps the display name and a Common frame.
        default: {
            const ItemData* item = ItemDatabase::GetByName(reward.id);
            return inRarity(item ? item->icon : "", reward.displayName, item ? item->rarity : Rarity::Common);
        }
    }
}

}  // namespace

// Needs _tier set beforehand, since the backdrop, the rays and the glow read it here. Everything
// starts hidden, clear or small, and later steps bring it in. BuildButtons has to come after this
// because its close button hangs on _panel.
void ChestOpenCinematic::Build(const Widget& sourceRect, const Sprite& closedSprite, const std::string& title,
                               int boxCountHint) {
    const Widget root(this);
    _backdrop = root.Add("Backdrop").Stretch().Image(kClear).TapArea(this, &ChestOpenCinematic::OnTap);
    Tween::Fade(_backdrop, ByTier(0.84f, 0.02f), 0.25f).OwnedBy(this);

    // Only a first guess at the width, from the expected number of boxes: a hint of 6 is clamped
    // to 4 columns and gives 910. LayoutRewardGrid sets the real size once the boxes exist.
    _panelTargetSize = {PanelWidthFor(Clamp(boxCountHint, 1, MaxColumns), 1), kLeastPanelSize.y};
    _panelTargetPos = {0, 20};
    _panel = ShopOverlay::AddPanel(root).Centered(_panelTargetSize, _panelTargetPos).Scale(0.85f);
    Tween::Scale(_panel, 1, 0.3f).Eased(Ease::OutBack).OwnedBy(this);
    _panel.Add("Title")
        .Top({520, 88}, {0, 40})
        .Sliced("ui/banner_purple")
        .Label(title,
               {.size = 38,
                .bold = true,
                .color = {1, 0.86f, 0.32f, 1},
                .font = "font/display",
                .minSize = 24,
                .wrap = false},
               {56, 10});
    _hint = _panel.Add("Hint").Bottom({520, 32}, {0, 36});
    // The text color has alpha 0, so the hint stays unseen until SetHint or FinishVisuals raises
    // it.
    _hint.Text(kContinueHint, {.size = 24, .bold = true, .color = {0.86f, 0.84f, 0.96f, 0}, .wrap = false});

    if (_tier > 0) BuildRays();
    _glow = root.Add("Glow").Centered({420, 420}, kChestTarget);
    _glow.Image(ShopOverlay::kGlowSprite, kTierLooks[_tier].glow.WithAlpha(0));
    // Without a source the chest starts 220 below the bottom edge: on a root 1000 high that is y =
    // -720. At scale 0.45 it is 117 units high, so none of it shows at first.
    const Vec2 start = sourceRect ? ShopOverlay::PositionOf(sourceRect, root) : Vec2{0, -root->Size().y / 2 - 220};
    _chest = root.Add("Chest").Centered({kChestSide, kChestSide}, start).Scale(0.45f).Icon(closedSprite);
    _flash = root.Add("Flash").Centered({300, 300}, kChestTarget).Image(ShopOverlay::kGlowSprite, kWhite.WithAlpha(0));
}

void ChestOpenCinematic::BuildRays() {
    // One group alpha hides all the rays together. OpenChestVisual fades it in, and ShowFinalGrid
    // sets it outright.
    _rays = Widget(this).Add("Rays").Centered({10, 10}, kChestTarget).Group(0, false);
    // Tier 1 gets 8 rays, 45 degrees apart, and tier 3 gets 12, 30 degrees apart. The ray length
    // grows as well, from 400 to 520.
    const int count = 2 * _tier + 6;
    for (int i = 0; i < count; ++i) {
        _rays.Add(fmt::format("Ray_{}", i))
            .Place({0.5f, 0.5f}, {46, ByTier(340, 60)}, {}, {0.5f, 0})
            .Rotation(360.0f * static_cast<float>(i) / static_cast<float>(count))
            .Image(ShopOverlay::kGlowOvalSprite, kTierLooks[_tier].glow.WithAlpha(0.5f));
    }
    RestartRayRotation();
}

// Both buttons start hidden, and ShowOpenPrompt reveals them.
void ChestOpenCinematic::BuildButtons() {
    _openButton = Widget(this).Add("OpenButton").Centered({380, 104}, {0, -110}).Hidden();
    _openButton.Button("ui/button_ornate_yellow", this, &ChestOpenCinematic::OnOpenClicked)
        .Label("OPEN", {.size = 36, .bold = true, .color = ShopOverlay::kOnYellow, .wrap = false});
    _closeButton =
        PopupFrame::CloseButton(_panel, [this] { CloseWithoutOpening(); }, 88, 16).Named("CloseButton").Hidden();
    // The phase is read when the key is pressed, not here, so the same handler serves both before
    // and after the rewards are shown.
    BackKey::Join(this, [this] { _phase == Phase::Done ? Close() : CloseWithoutOpening(); });
}

// A full turn takes 16 seconds. Without rays, as at tier 0, this does nothing, so callers need not
// check.
void ChestOpenCinematic::RestartRayRotation() {
    if (_rays) Tween::Turn(_rays, 360, 16).Eased(Ease::Linear).Loop().OwnedBy(this);
}

// Stops all motion but the rays'.
void ChestOpenCinematic::SnapChestToCenter() {
    // This kills every tween owned by this object, the ray rotation too, so that one is started
    // again. A killed tween leaves its target halfway, hence the lines below write the end values
    // of the backdrop, panel and chest by hand. The backdrop's alpha must match the one Build
    // fades to. Sparkles have no owner and fly on.
    Tween::KillOwnedBy(this);
    RestartRayRotation();
    _backdrop.Tint(kBlack.WithAlpha(ByTier(0.84f, 0.02f)));
    _panel.Scale(1);
    _chest.Position(kChestTarget).Scale(1).Rotation(0);
}

// Owned by this object, so SnapChestToCenter ends it along with the other motion. It does not
// reset the target's scale, so whoever stops a pulse has to do that.
void ChestOpenCinematic::Pulse(const Widget& target, float scale, float seconds) {
    Tween::Scale(target, scale, seconds).Eased(Ease::InOutSine).Yoyo().OwnedBy(this);
}

void ChestOpenCinematic::SetHint(std::string_view text, float alpha) {
    _hint.SetText(text).With<Text>().SetAlpha(alpha);
}

void ChestOpenCinematic::FlyChestIn() {
    Tween::Move(_chest, kChestTarget, 0.55f).Eased(Ease::OutBack).OwnedBy(this);
    Tween::Scale(_chest, 1, 0.55f).Eased(Ease::OutBack).OwnedBy(this);
}

// Serves the first prompt and the one after a failure. It sets the button's state, text and scale
// and shows the close button each time, because ShowTrustedOpenPendingFeedback may have changed
// them all.
void ChestOpenCinematic::ShowOpenPrompt(bool retry) {
    _openButton.Active(true).Interactable(true).SetText(retry ? "RETRY OPEN" : "OPEN").Scale(0.6f);
    Tween::Scale(_openButton, 1, 0.28f).Eased(Ease::OutBack).OwnedBy(this);
    _closeButton.Active(true);
    // The first prompt passes alpha 0, so its hint is written but not seen. Only a retry shows its
    // text.
    SetHint(retry ? "OPEN FAILED — TAP TO RETRY" : kContinueHint, retry ? 1 : 0);
    Pulse(_chest, 1.04f, 0.7f);
}

void ChestOpenCinematic::ShowTrustedOpenPendingFeedback() {
    // Must come first: it kills the button's pop-in from ShowOpenPrompt, which would otherwise go
    // on changing the scale set on the next line.
    SnapChestToCenter();
    _openButton.Interactable(false).SetText("OPENING...").Scale(1);
    // With OPEN not interactable and the close button hidden, neither can be tapped while the
    // result is pending.
    _closeButton.Hidden();
    SetHint("SECURELY OPENING CHEST", 0.9f);
    Pulse(_openButton, 1.035f, 0.55f);
    Pulse(_chest, 1.025f, 0.65f);
}

void ChestOpenCinematic::SpawnDropBoxes(std::vector<ChestLootRoller::LootDrop> drops) {
    // Gold comes first, then gems, then the rest. The sort is stable, so drops of equal rank keep
    // their order: sword, gems, gold, shield becomes gold, gems, sword, shield. The order matters
    // because LayoutRewardGrid and FlyBoxesOut both go by index.
    const auto rank = [](const ChestLootRoller::LootDrop& drop) { return drop.isGold ? 0 : (drop.isGems ? 1 : 2); };
    StableSort(drops, [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    for (const ChestLootRoller::LootDrop& drop : drops) {
        const std::string key = drop.isGold ? "Gold" : (drop.isGems ? "Gems" : drop.key);
        RegisterBox(RewardBoxUI::BuildBox(this, key, Grouped(drop.amount)));
    }
}

void ChestOpenCinematic::SpawnStarBoxes(const std::vector<ChapterStarReward>& rewards) {
    for (const ChapterStarReward& reward : rewards) {
        const RewardVisual look = ResolveStarRewardVisual(reward);
        RegisterBox(RewardBoxUI::BuildBox(this, look.icon, look.label, look.labelColor, look.frameRarity,
                                          Grouped(reward.amount)));
    }
}

// A box waits unseen at the chest's center at a quarter of its size. Its target stays empty until
// LayoutRewardGrid runs, so call that after the last box is registered and before FlyBoxesOut or
// ShowFinalGrid.
void ChestOpenCinematic::RegisterBox(const Widget& box) {
    _boxes.push_back({box.Centered({BoxW, BoxH}, kChestTarget).Scale(0.25f).Group(0, false), {}});
}

// Works out the box scale, each box's target and the panel's final size, but moves only the panel.
// Needs at least one box, since the row count is a divisor.
void ChestOpenCinematic::LayoutRewardGrid(bool animate) {
    const int count = Count(_boxes);
    const int rows = (count + MaxColumns - 1) / MaxColumns;
    // Both divisions round up, which evens out the rows: 5 boxes make 2 rows and 3 columns, so 3 +
    // 2 and not 4 + 1. Ten boxes make 3 rows of 4, 4 and 2.
    const int columns = (count + rows - 1) / rows;
    _boxScale = rows == 1 ? 1 : (rows == 2 ? 0.8f : 0.68f);
    const Vec2 pitch = Vec2{BoxW + BoxSpacing, BoxH + BoxSpacing} * _boxScale;
    // With the present constants this is 130 - 130 - 32 = -32.
    const float gridTop = kChestTarget.y - kChestSide / 2 - GridGapBelowChest;
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        // The last row may be shorter and is centered by its own count. With 5 boxes the scale is
        // 0.8 and pitch.x is 161.6: the upper row sits at -161.6, 0 and 161.6, the lower one at
        // -80.8 and 80.8.
        const int inRow = std::min(columns, count - row * columns);
        _boxes[i].target = {static_cast<float>(2 * (i % columns) - inRow + 1) / 2 * pitch.x,
                            gridTop - BoxH * _boxScale / 2 - static_cast<float>(row) * pitch.y};
    }

    // The panel grows downwards.
    const float top = _panelTargetPos.y + _panelTargetSize.y / 2;
    // Covers the part from the panel's top to the grid, then the grid, then 88 below it for the
    // hint. The top is 330 at first, so two rows need 302.4 + 362 + 88 = 752.4, and the center
    // moves down to -46.2 to keep the top in place.
    const float height = std::max(kLeastPanelSize.y, Span(rows, BoxH, BoxSpacing) * _boxScale + top - gridTop + 88);
    _panelTargetSize = {PanelWidthFor(columns, _boxScale), height};
    _panelTargetPos = {0, top - height / 2};
    if (animate) {
        Tween::Resize(_panel, _panelTargetSize, 0.25f).OwnedBy(this);
        Tween::Move(_panel, _panelTargetPos, 0.25f).OwnedBy(this);
    } else {
        _panel.Centered(_panelTargetSize, _panelTargetPos);
    }
}

void ChestOpenCinematic::ShakeChest() {
    Tween::ShakeRotation(_chest, ByTier(6, 4), 0.45f, 14).OwnedBy(this);
    Tween::ShakePosition(_chest, ByTier(6, 2), 0.45f, 16).OwnedBy(this);
}

// Without an open sprite the closed picture stays, and a white flash stands in for the change. The
// glow and the punch play either way.
void ChestOpenCinematic::OpenChestVisual() {
    if (_openSprite) {
        _chest.Icon(_openSprite);
    } else {
        Tween::Fade(_flash, 0.9f, 0.08f).OwnedBy(this);
        // The delay of 0.1 lets the fade-in of 0.08 end first, so that the two tweens do not drive
        // the same alpha at once. The glow's two fades below are spaced in the same way.
        Tween::Fade(_flash, 0, 0.4f).Delay(0.1f).OwnedBy(this);
    }
    Tween::PunchScale(_chest, ByTier(0.18f, 0.04f), 0.32f, 8, 0.8f).OwnedBy(this);
    Tween::Fade(_glow.Scale(0.5f), 0.85f, 0.12f).OwnedBy(this);
    Tween::Scale(_glow, ByTier(1.25f, 0.15f), 0.4f).OwnedBy(this);
    Tween::Fade(_glow, 0, ByTier(0.5f, 0.1f)).Delay(0.25f).OwnedBy(this);
    if (_rays) Tween::Fade(_rays, kTierLooks[_tier].rayAlpha, 0.35f).OwnedBy(this);
    // Tier 2 gets 12 sparkles and tier 3 gets 18.
    if (_tier >= 2) SpawnSparkles(6 * _tier);
    AudioManager::PlayLevelUp();
}

// They are left to fade by themselves, so that a skip does not freeze them in the air.
void ChestOpenCinematic::SpawnSparkles(int count) {
    for (int i = 0; i < count; ++i) {
        const float side = Random::Range(16.0f, 40.0f);
        const float angle = Random::Range(0.0f, kTau);
        const Vec2 flight = Vec2{std::cos(angle), std::sin(angle)} * Random::Range(140.0f, ByTier(240, 50));
        const float delay = Random::Range(0.0f, 0.22f);
        const float seconds = Random::Range(0.45f, 0.75f);
        const Widget sparkle = Widget(this).Add(fmt::format("Sparkle_{}", i)).Centered({side, side}, kChestTarget);
        sparkle.Scale(0.2f).Image(ShopOverlay::kGlowSprite,
                                  (i % 3 == 0 ? kWhite : kTierLooks[_tier].glow).WithAlpha(0.9f));
        Tween::Move(sparkle, kChestTarget + flight, seconds).Delay(delay);
        Tween::Scale(sparkle, Random::Range(0.6f, 1.1f), seconds / 2).Delay(delay);
        // The fade starts 40% into the flight and ends with it: a flight of 0.5 seconds fades from
        // 0.2 to 0.5, counted after the delay.
        Tween::Fade(sparkle, 0, 0.6f * seconds).Delay(delay + 0.4f * seconds);
    }
}

// Answers how long that takes.
float ChestOpenCinematic::FlyBoxesOut() {
    const float overshoot = ByTier(1.2f, 0.25f);
    float delay = 0;
    for (const Box& box : _boxes) {
        Tween::Move(box.widget, box.target, 0.45f).Eased(Ease::OutBack, overshoot).Delay(delay).OwnedBy(this);
        Tween::Scale(box.widget, _boxScale, 0.45f).Eased(Ease::OutBack, overshoot).Delay(delay).OwnedBy(this);
        Tween::Fade(box.widget, 1, 0.3f).Delay(delay).OwnedBy(this);
        delay += 0.09f;
    }
    // The delay has already moved one step past the last box. Three boxes give 0.27 + 0.5 = 0.77,
    // while the last one starts at 0.18 and lands at 0.63, which leaves a short rest.
    return delay + 0.5f;
}

// Sets at once what the opening tweens lead up to. It needs the targets and _boxScale from
// LayoutRewardGrid, and it stops no tween itself, so one still running could write over these
// values.
void ChestOpenCinematic::ShowFinalGrid() {
    _panel.Centered(_panelTargetSize, _panelTargetPos);
    if (_openSprite) _chest.Icon(_openSprite);
    _flash.Hidden();
    _glow.Hidden();
    if (_rays) _rays.Group(kTierLooks[_tier].rayAlpha, false);
    for (const Box& box : _boxes) box.widget.Position(box.target).Scale(_boxScale).Group(1, false);
}

void ChestOpenCinematic::FinishVisuals() {
    // From here on the back key calls Close instead of CloseWithoutOpening.
    _phase = Phase::Done;
    Tween::Fade(_hint.SetText(kContinueHint), 1, 0.25f).OwnedBy(this);
    Pulse(_hint, 1.06f, 0.7f);
}

}  // namespace qv
