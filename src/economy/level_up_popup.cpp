/*
 * Dresses the popup in the shared dialog art, fills it for one batch of level-ups and plays a
 * timed reveal. Styling happens once on creation, partly by matching the wording already in the
 * template. Show then writes the texts, locks the button and the back key, and starts a routine
 * that pops in the slots FillSlots chose. The lock lifts only near the end of that routine, after
 * the last slot.
 */
#include "economy/level_up_popup.h"

#include "analytics/analytics_tracker.h"
#include "app/audio_manager.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/definitions/item_database.h"
#include "economy/rules/player_level_data.h"
#include "engine/ui/ui.h"
#include "menu/settings/settings_panel.h"
#include "ui/common/back_key.h"
#include "ui/common/reward_box_ui.h"
#include "ui/common/sweep_dialog_assets.h"

namespace qv {
namespace {

constexpr Color kFooterWhite{0.96f, 0.94f, 1, 1};
constexpr const char* kSource = "player_level_up";

void Restyle(Text& text, const std::string& font, Color color, float spacing, bool bold) {
    TextStyle& style = text.Edit();
    style.font = font;
    style.color = color;
    style.spacing = spacing;
    style.bold = bold;
}

// Picks a style by the text a label holds at this moment. It has to see the template's wording:
// once Show has written "YOU GAINED 3 LEVELS!" no branch would match that label. A label that
// matches nothing keeps its own style.
void StyleByContent(Text& text, const SweepDialogAssets& art) {
    const std::string& shown = text.GetText();
    if (ContainsText(shown, "REACHED") || ContainsText(shown, "NEXT LEVEL")) {
        Restyle(text, art.titleFont, kWhite, 2, false);
    } else if (shown == "REWARDS") {
        Restyle(text, art.bodyFont, {1, 0.85f, 0.42f, 1}, 2, true);
    } else if (ContainsText(shown, "Energy") && ContainsText(shown, "Increased")) {
        Restyle(text, art.bodyFont, kFooterWhite, 1, false);
    } else if (shown == "CONTINUE") {
        Restyle(text, art.titleFont, {0.17f, 0.08f, 0.02f, 1}, 2, true);
    } else if (shown == "LEVEL") {
        Restyle(text, art.titleFont, kWhite, 3, false);
    }
}

// Scales from one size to another and then snaps to its own, while `fading` fades in.
Routine Pop(Widget scaled, float from, float to, float seconds, Widget fading = {}) {
    // Unscaled time lets the animation run even while game time is slowed or stopped.
    co_await Animate(
        seconds,
        [=](float progress) {
            // One eased value drives both scale and alpha. Half way through, OutCubic gives 0.875,
            // so a pop from 0.88 to 1.02 already stands at about 1.0025.
            const float eased = Eased(Ease::OutCubic, progress);
            scaled.Scale(Lerp(from, to, eased));
            if (fading) fading.With<CanvasGroup>().SetAlpha(eased);
        },
        TimeBase::Unscaled);
    // The target may overshoot, such as 1.05, so the widget drops to its true size here.
    scaled.Scale(1);
}

}  // namespace

QV_COMPONENT(LevelUpPopup);

void LevelUpPopup::OnCreate() {
    const SweepDialogAssets& art = SweepDialogAssets::Load();
    for (Text* text : GetNode().GetComponentsInChildren<Text>(Inactive::Include)) StyleByContent(*text, art);
    // The amounts differ with each reward, so these labels are styled by reference instead of by
    // wording.
    for (const Ref<Text>& amount : {energyAmountText, goldAmountText, gemAmountText, itemAmountText}) {
        Restyle(*amount, art.bodyFont, kWhite, 0, true);
        amount->Edit().outlineWidth = 0.2f;
    }
}

void LevelUpPopup::Show(int previousLevel, int newLevel, const PlayerLevelReward& reward, int newMaxEnergy) {
    // Counts at least one level: 7 to 10 gives 3, while equal levels still give 1 and the
    // single-level message.
    const int levels = std::max(1, newLevel - previousLevel);
    levelNumText->SetText(std::to_string(newLevel));
    maxEnergyFooterText->SetText(fmt::format("Max Energy Increased to {}", newMaxEnergy));
    Widget(GetNode().FindDeep("Text_Message"))
        .SetText(levels == 1 ? "YOU HAVE REACHED THE NEXT LEVEL!" : fmt::format("YOU GAINED {} LEVELS!", levels));
    continueButton->SetInteractable(false);
    continueButton->SetHandler(this, [this] { GetNode().Destroy(); });
    BackKey::Join(this, [this] { GetNode().Destroy(); });
    // Ties the back key to the button's state, so neither can close the popup during the reveal.
    BackKey::Hold(this, [this] { return !continueButton->IsInteractable(); });
    AudioManager::PlayLevelUp();
    // FillSlots runs before the routine is started, so the slots are filled and hidden by the time
    // the first pop plays. The routine gets its own list because it outlives this call.
    RestartRoutine(_revealRoutine, Reveal(newLevel, levels, FillSlots(reward)));
}

std::vector<Widget> LevelUpPopup::FillSlots(const PlayerLevelReward& reward) {
    std::vector<Widget> shown;
    const auto fill = [&shown](const Widget& slot, const Ref<Text>& label, bool show, const std::string& amount) {
        label->SetText(amount);
        // Slots begin at zero here, and the fade in Pop brings the shown ones up.
        slot.Active(show).Group(0);
        if (show) shown.push_back(slot);
    };
    fill(energySlot, energyAmountText, reward.maxEnergyIncrease > 0, fmt::format("+{}", reward.maxEnergyIncrease));
    fill(goldSlot, goldAmountText, reward.gold > 0, Grouped(reward.gold));
    // An item takes precedence over gems: a reward with both shows the item slot and no gem slot.
    fill(gemSlot, gemAmountText, reward.gems > 0 && !reward.HasItem(), Grouped(reward.gems));
    fill(itemSlot, itemAmountText, reward.HasItem(), fmt::format("x{}", reward.itemAmount));
    // With an item key the database doesn't know, the slot still appears with its amount but keeps
    // its present icon and frame.
    const ItemData* item = reward.HasItem() ? ItemDatabase::GetByName(reward.itemKey) : nullptr;
    if (item && !item->icon.empty()) itemIcon->SetSprite(item->icon);
    if (item) itemSlot.Sliced(RewardBoxUI::FrameSpriteForRarity(item->rarity));
    return shown;
}

// Pops the content, the level number, each slot and the button in turn. With two slots that is
// 0.28 + 0.16 + 2 × 0.18 + 0.12, or 0.92 seconds, and the button unlocks after 0.80.
Routine LevelUpPopup::Reveal(int newLevel, int levelsGained, std::vector<Widget> slots) {
    const Stopwatch watch;
    // Shared by the start and completion events, so that both describe the same reveal.
    const EventBody subject{
        {"source", kSource}, {"reward_tier", levelsGained > 1 ? "multi_level" : "milestone"}, {"new_level", newLevel}};
    AnalyticsTracker::Track("reward_presentation_started", EventBody(subject).Merge({{"levels_gained", levelsGained},
                                                                                     {"semantic_audio", "level_up"},
                                                                                     {"haptic_opt_in_only", true}}));

    // Only the content scales, but the whole popup fades in, backdrop included.
    co_await Pop(content, 0.88f, 1.02f, 0.28f, this);
    SettingsPanel::TryVibrate();
    co_await Pop(levelNumText, 1.24f, 1, 0.16f);
    for (const Widget& slot : slots) {
        co_await Pop(slot, 0.62f, 1.05f, 0.14f, slot);
        co_await RealSeconds(0.04f);
    }
    // Unlocked before its own pop, so a player need not wait for that last animation.
    continueButton->SetInteractable(true);
    co_await Pop(continueButton, 1.06f, 1, 0.12f);

    AnalyticsTracker::Track("reward_presentation_completed",
                            EventBody(subject).Merge({{"duration_ms", watch.ElapsedMs()}, {"skipped", false}}));
}

}  // namespace qv
