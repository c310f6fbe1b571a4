/*
 * Shows the seven-day chain as a row of day boxes with one claim button. Show activates the nodes
 * and calls Refresh, which derives the texts, overlays and button state from the chain's rules; a
 * click claims through the legacy DailyRewardManager class, reports the grant in a toast and
 * refreshes again. The latest enabled popup is the one Instance returns.
 */
#include "progression/legacy/daily_reward_popup.h"

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "base/strings.h"
#include "core/enums.h"
#include "core/profile/player_profile.h"
#include "economy/rules/skill_upgrade_rules.h"
#include "engine/ui/ui.h"
#include "progression/legacy/daily_reward_chain.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/toast.h"

namespace qv::legacy {

QV_COMPONENT_AS(DailyRewardPopup, "LegacyDailyRewardPopup");

namespace {

DailyRewardPopup*& CurrentInstance() {
    static DailyRewardPopup* instance = nullptr;
    return instance;
}

// Gold and gem parts end in a space that separates them from what follows, and Trim removes the
// last one: day 1 gives "+200 Gold". An item count cut to 0 adds nothing.
std::string ToastText(const DailyRewardManager::DailyReward& reward) {
    std::string text;
    if (reward.gold >= 1) text += "+" + std::to_string(reward.gold) + " Gold ";
    if (reward.gems > 0) text += "+" + std::to_string(reward.gems) + " Gems ";
    if (reward.itemCount > 0) {
        if (reward.itemName == "HeroShard")
            text += "+" + std::to_string(reward.itemCount) + " Hero Shards";
        else if (reward.itemName == "EpicGear")
            text += "+1 Epic Gear";
        else
            text +=
                "+" + std::to_string(reward.itemCount) + " " + DailyRewardPopup::FormatRewardItemName(reward.itemName);
    }
    return Trim(text);
}

}  // namespace

DailyRewardPopup* DailyRewardPopup::Instance() { return CurrentInstance(); }

void DailyRewardPopup::OnCreate() {
    // Creation does not displace a popup that is already registered, whereas OnEnable does.
    if (!CurrentInstance()) CurrentInstance() = this;
    OverlayRegistry::Join(this, OverlayKind::DailyRewardPopup, [this] { return IsShown(); });
    Wire();
}

void DailyRewardPopup::OnEnable() {
    CurrentInstance() = this;
    Wire();
}

void DailyRewardPopup::OnDestroy() {
    // Another popup may have taken over the registration, and that one must stay.
    if (CurrentInstance() == this) CurrentInstance() = nullptr;
}

void DailyRewardPopup::Wire() {
    // Runs from creation, enabling and showing, whichever comes first; the flag lets the handlers
    // be set once.
    if (_wired) return;
    _wired = true;
    if (closeButton) closeButton->SetHandler(this, &DailyRewardPopup::Hide);
    if (claimButton) claimButton->SetHandler(this, &DailyRewardPopup::OnClaimClicked);
}

void DailyRewardPopup::Show() {
    GetNode().SetActive(true);
    // panelRoot may be this very node or a separate one. A separate panel has its own active flag
    // and must be switched along with the node.
    if (panelRoot && panelRoot.Get() != &GetNode()) panelRoot->SetActive(true);
    GetNode().SetAsLastSibling();
    Wire();
    Refresh();
}

void DailyRewardPopup::Hide() {
    if (panelRoot && panelRoot.Get() != &GetNode()) panelRoot->SetActive(false);
    GetNode().SetActive(false);
}

bool DailyRewardPopup::IsShown() const {
    if (!GetNode().IsActiveInHierarchy()) return false;
    // With no separate panel the node's own activity decides; otherwise the panel must be active
    // as well.
    return !panelRoot || panelRoot.Get() == &GetNode() || panelRoot->IsActive();
}

void DailyRewardPopup::Refresh() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // Without a profile the popup keeps the texts and button state it had.
    if (!profile) return;
    const bool canClaim = DailyRewardManager::CanClaimToday(profile.get());
    const int chainDay = DailyRewardManager::GetCurrentChainDay(profile.get());
    if (titleText) titleText->SetText("DAILY REWARDS");
    if (subtitleText) {
        // After a claim the chain day is the one just taken, so the next is chainDay % 7 + 1: day
        // 3 announces 4, and day 7 announces 1.
        subtitleText->SetText(canClaim ? "Day " + std::to_string(chainDay) + " — claim your reward!"
                                       : "Already claimed today. Day " +
                                             std::to_string(chainDay % DailyRewardManager::CHAIN_LENGTH + 1) +
                                             " unlocks tomorrow!");
    }
    // Stops at the shorter of the two: surplus boxes are left alone, and missing ones are no
    // error.
    for (std::size_t i = 0; i < dayBoxes.size() && i < DailyRewardManager::CHAIN_LENGTH; ++i) {
        const DailyDayBox& box = dayBoxes[i];
        if (!box.root) continue;
        const int day = static_cast<int>(i) + 1;
        const DailyRewardManager::DailyReward reward = DailyRewardManager::GetReward(day);
        box.root->SetActive(true);
        if (box.dayLabelText) box.dayLabelText->SetText("DAY " + std::to_string(day));
        if (box.rewardText) {
            // Shows one amount, the first that is above zero: day 2 grants 500 gold and a tome,
            // and its box reads "500". The item count appears when there is neither gold nor gems.
            box.rewardText->SetText(reward.gold > 0        ? std::to_string(reward.gold)
                                    : reward.gems > 0      ? std::to_string(reward.gems)
                                    : reward.itemCount > 0 ? "x" + std::to_string(reward.itemCount)
                                                           : "");
        }
        // With chain day 3 unclaimed, days 1 and 2 carry the overlay and day 3 pulses; once it is
        // claimed, days 1 to 3 carry the overlay and nothing pulses.
        if (box.claimedOverlay) box.claimedOverlay->SetActive(day < chainDay || (day == chainDay && !canClaim));
        if (box.pulseHighlight) box.pulseHighlight->SetActive(day == chainDay && canClaim);
    }
    if (claimButton) claimButton->SetInteractable(canClaim);
    if (claimButtonText) claimButtonText->SetText(canClaim ? "CLAIM" : "CLAIMED");
}

void DailyRewardPopup::OnClaimClicked() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // Checked again at the click, because the button's state dates from the last Refresh.
    if (!profile || !DailyRewardManager::CanClaimToday(profile.get())) return;
    if (const std::optional<DailyRewardManager::DailyReward> reward = DailyRewardManager::ClaimToday(profile.get()))
        Toast::Show("Day " + std::to_string(reward->day) + ": " + ToastText(*reward), 2.5f);
    AudioManager::PlayCoin();
    // Reads the marker the claim has just written, which disables the button and moves the overlay
    // on.
    Refresh();
}

std::string DailyRewardPopup::FormatRewardItemName(const std::string& itemName) {
    if (itemName.empty()) return "Reward";
    const std::optional<ItemCategory> category =
        ParseEnum<ItemCategory>(PlayerProfile::NormalizeInventoryItemKey(itemName));
    // A name that is not a known item category is shown as it stands.
    if (!category) return itemName;
    // Tome types are normalized before the choice, so categories that normalize to the same tome
    // share a label; categories without a label here keep the raw name.
    switch (SkillUpgradeManager::NormalizeTomeType(*category)) {
        case ItemCategory::SkillTomeRare: return "Rare Skill Tome";
        case ItemCategory::SkillTomeUncommon: return "Uncommon Skill Tome";
        case ItemCategory::SkillTomeEpic: return "Epic Skill Tome";
        case ItemCategory::SkillTomeLegendary: return "Legendary Skill Tome";
        default: return itemName;
    }
}

}  // namespace qv::legacy
