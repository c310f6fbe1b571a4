/*
 * Draws the login reward popup and carries a tap on its button to DailyRewardManager. Refresh
 * reads the profile, the reward table and the manager's state, then gives each cell its day and
 * state; the cell fills in its own parts and leaves the border art to the state swap. A tap marks
 * the claim as in flight, redraws, and awaits the manager, after which the popup redraws and hides
 * on success. Nothing here starts a refresh of the server state or listens for its end, so whoever
 * shows the popup has to call Refresh again when that state changes.
 */
#include "progression/daily/daily_reward_popup_ui.h"

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "base/format.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "engine/async/scheduler.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/ui.h"
#include "progression/daily_reward_manager.h"
#include "progression/rules/daily_login_rules.h"
#include "ui/common/back_key.h"
#include "ui/common/localization_manager.h"
#include "ui/common/locked_button.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/toast.h"

namespace qv {

QV_COMPONENT(DailyRewardSlotStateSwap);
QV_COMPONENT(DailyRewardSlotUI);
QV_COMPONENT(DailyRewardPopupUI);

namespace {

constexpr const char* kClaimFace = "ui/button_green";

// Scene references may be left empty, so both helpers skip a missing target.
void SetActive(const Widget& widget, bool active) {
    if (widget) widget->SetActive(active);
}

// An empty sprite leaves the present picture in place instead of blanking it.
void SetSprite(const Ref<Image>& image, const Sprite& sprite) {
    if (image && sprite) image->SetSprite(sprite);
}

}  // namespace

void DailyRewardSlotStateSwap::ApplyState(SlotState state, bool milestone) {
    // A milestone gets its special border only while it lies ahead. Today it takes the focus
    // border like other days, and once claimed the default one.
    const bool advanced = state == SlotState::Future && milestone;
    const bool focus = state == SlotState::Today;
    SetSprite(borderImage, advanced ? borderAdvanced : focus ? borderFocus : borderDefault);
    SetSprite(borderDecoImage, advanced ? decoAdvanced : focus ? decoFocus : decoDefault);
}

void DailyRewardSlotUI::Setup(int day, const DailyRewardEntry& entry, SlotState state) {
    if (dayLabel) dayLabel->SetText("DAY " + std::to_string(day));
    if (rewardIcon) {
        const std::string icon = DailyRewardDatabase::GetIconFor(entry);
        if (!icon.empty()) rewardIcon->SetSprite(icon);
        rewardIcon->SetPreserveAspect(true);
        // Switched off when no icon is found, so a cell that is filled again does not keep showing
        // its earlier picture.
        rewardIcon->SetEnabled(!icon.empty());
    }
    // Amounts below 1 show as blank, not as "0".
    if (amountText) amountText->SetText(entry.amount < 1 ? "" : Grouped(entry.amount));
    SetActive(claimedCheckmark, state == SlotState::Claimed);
    SetActive(focusOutline, state == SlotState::Today);
    SetActive(lockedDim, state == SlotState::Future);
    if (stateSwap) stateSwap->ApplyState(state, entry.isMilestone);
    SetActive(milestoneRibbon, entry.isMilestone);
}

void DailyRewardPopupUI::OnCreate() {
    if (closeButton) closeButton->SetHandler(this, &DailyRewardPopupUI::Hide);
    if (claimButton) claimButton->SetHandler(this, &DailyRewardPopupUI::OnClaimClicked);
    // The overlay registry and the back key both ask whether the node is active, because the popup
    // stays registered while hidden.
    OverlayRegistry::Join(this, OverlayKind::DailyRewardPopup, [this] { return GetNode().IsActiveInHierarchy(); });
    BackKey::Join(Widget(this), [this] { Hide(); }, [this] { return GetNode().IsActiveInHierarchy(); });
}

void DailyRewardPopupUI::Show() {
    GetNode().SetActive(true);
    Refresh();
}

void DailyRewardPopupUI::Hide() {
    // The node is switched off before OnClosed runs, so a listener that looks for open popups no
    // longer finds this one.
    GetNode().SetActive(false);
    if (OnClosed) OnClosed();
}

void DailyRewardPopupUI::Refresh() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const DailyRewardData* data = DailyRewardDatabase::GetActive();
    if (!profile || !data) return;
    const DailyLoginRules::Track track = DailyLoginRules::TrackOf(*profile, isShortTrack);
    const std::vector<DailyRewardEntry>& entries = isShortTrack ? data->track7Days : data->track30Days;
    if (titleText) titleText->SetText(isShortTrack ? "7-Day Login Rewards" : "Monthly Login Rewards");
    if (progressText) progressText->SetText(fmt::format("{}/{}", track.lastClaimedDay, track.maxDay));
    // Stops at the shorter of the two lists, so a layout and a table of different lengths do not
    // read past either end.
    for (std::size_t i = 0; i < slots.size() && i < entries.size(); ++i) {
        if (!slots[i]) continue;
        const int index = static_cast<int>(i);
        using SlotState = DailyRewardSlotUI::SlotState;
        // The claimed test comes first. With day 3 claimed and day 4 current, indexes 0 to 2 are
        // claimed, 3 is today and the rest lie ahead; once day 4 is claimed, index 3 matches the
        // first test and no longer counts as today.
        const SlotState state = index < track.lastClaimedDay    ? SlotState::Claimed
                                : index == track.currentDay - 1 ? SlotState::Today
                                                                : SlotState::Future;
        slots[i]->Setup(index + 1, entries[i], state);
    }
    const DailyRewardManager::State& manager = DailyRewardManager::Current();
    // The manager repeats its share of these checks when the claim arrives, so this decides the
    // look of the button, not the right to the reward.
    const bool enabled = !_claimInFlight && !manager.StateRefreshInFlight && manager.StateRefreshResolved &&
                         !manager.FirstDaySuppressed && track.CanClaim();
    // Claimed or not yet open, the button is gray and a tap says so; while an answer is awaited it only waits.
    const bool waiting = _claimInFlight || manager.StateRefreshInFlight || !manager.StateRefreshResolved;
    const std::string why = waiting                      ? ""
                            : manager.FirstDaySuppressed ? LocalizationManager::Get("daily_rewards.first_day")
                                                         : "Today's reward is claimed. The next one comes tomorrow.";
    if (claimButton) LockedButton::Set(Widget(claimButton.Get()), !enabled, kClaimFace, why);
    if (claimButtonText) claimButtonText->SetText(_claimInFlight ? "CLAIMING..." : enabled ? "Claim" : "Claimed");
}

void DailyRewardPopupUI::OnClaimClicked() {
    if (_claimInFlight) return;
    // Set before Refresh, so the button is redrawn as waiting and a second tap is turned away
    // while the first is underway.
    _claimInFlight = true;
    Refresh();
    (void)ClaimAsync();
}

Task<> DailyRewardPopupUI::ClaimAsync() {
    // The popup can be destroyed during the wait. This reference is tested before members are
    // touched again, while isShortTrack is read before the wait begins.
    const Ref<DailyRewardPopupUI> self(this);
    try {
        const bool claimed = co_await DailyRewardManager::ClaimTodayAsync(isShortTrack);
        if (self && IsActiveAndEnabled() && GetNode().IsActiveInHierarchy()) {
            if (claimed) {
                AudioManager::PlayCoin();
                // The redraw at the end of this method comes before the delayed Hide, so the cell
                // appears claimed for a moment.
                Scheduler::After(Seconds(0.4f), this, [this] { Hide(); });
            } else {
                Toast::Show("Daily reward could not be claimed. Please try again.", 2.5f);
            }
        }
    } catch (const std::exception& error) {
        Log::Warning("[DailyRewardPopup] Claim failed: {}", ExceptionTypeName(error));
        if (self && IsActiveAndEnabled()) Toast::Show("Connection interrupted. Tap Claim to retry.", 2.5f);
    }
    if (!self) co_return;
    // Cleared even if the popup was hidden meanwhile, otherwise its next opening could not claim.
    // The redraw can be skipped then, since Show refreshes anyway.
    _claimInFlight = false;
    if (IsActiveAndEnabled() && GetNode().IsActiveInHierarchy()) Refresh();
}

}  // namespace qv
