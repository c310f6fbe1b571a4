/*
 * Runs the missions screen: it draws the rows of the chosen tab, the daily bundle panel, the
 * currency texts and the reset timer from the local profile. Opening draws once at once and again
 * when the server refresh returns, and a profile change draws the same parts again. Claims pass
 * through OnClaim or OnBundleClicked, which share _claimInFlight so that a mission and the bundle
 * can't be claimed together. The awaiting task ends in FinishClaim, which clears the flags and
 * then redraws. Update drives the back key, the pulse and the timer, and the timer asks for new
 * missions once the server's day has moved on.
 */
#include "progression/missions/missions_scene_controller.h"

#include <cmath>

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/log.h"
#include "base/time.h"
#include "core/definitions/item_database.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/ui.h"
#include "progression/mission_database.h"
#include "progression/mission_tracker.h"
#include "progression/missions/mission_item_ui.h"
#include "progression/rules/mission_rules.h"
#include "ui/common/back_key.h"
#include "ui/common/resource_bar.h"
#include "ui/common/toast.h"

namespace qv {

QV_COMPONENT(MissionsSceneController);

namespace {

using BundleEntry = MissionsSceneController::BundleEntry;
using BundleRewardType = MissionsSceneController::BundleRewardType;

// The bundle that the tracker grants, in the order the panel shows it.
constexpr std::array<BundleEntry, 4> _bundleRewards{{
    {BundleRewardType::Gold, MissionRules::kBundleGold, ""},
    {BundleRewardType::Gem, MissionRules::kBundleGems, ""},
    {BundleRewardType::Item, MissionRules::kBundleMythril, "UpgradeMythrilShard"},
    {BundleRewardType::Item, MissionRules::kBundleSteel, "UpgradeSteelIngot"},
}};

constexpr const char* kBusyToast = "A mission reward is already being claimed.";

// Accepts an unset widget, so callers can pass optional parts of the scene without testing them.
void SetActive(const Widget& widget, bool active) {
    if (widget) widget->SetActive(active);
}

// Counts over the given list, so the result can be compared directly with that list's size: two
// claimed ids out of three give 2.
int ClaimedDailyCount(const PlayerProfile& profile, const std::vector<std::string>& dailyIds) {
    int claimed = 0;
    for (const std::string& id : dailyIds) claimed += profile.IsMissionClaimed(id) ? 1 : 0;
    return claimed;
}

}  // namespace

// Draws from the local profile first, so the screen has content while OpenAsync waits.
// SetUpBundlePanel has to run before RefreshBundleState, which returns early without
// bundleClaimButton and writes to the subtitle text found there.
void MissionsSceneController::OnCreate() {
    if (backButton) backButton->SetHandler(this, &MissionsSceneController::OnBack);
    if (homeButton) homeButton->SetHandler(this, &MissionsSceneController::OnBack);
    ResourceBar::BindCurrencyShopShortcuts(this, goldText ? Widget(goldText) : Widget(),
                                           gemText ? Widget(gemText) : Widget());
    if (dailyTabButton) dailyTabButton->SetHandler(this, [this] { SetTab(MissionType::Daily); });
    if (achievementTabButton) achievementTabButton->SetHandler(this, [this] { SetTab(MissionType::Achievement); });
    SetTab(MissionType::Daily);
    RefreshTopBar();
    SetUpBundlePanel();
    RefreshBundleState();
    (void)OpenAsync();
}

// The scene can be left during the wait, so the task holds a Ref and stops if the component is
// gone by then. The refresh's result is ignored: a failed one still redraws, from whatever the
// profile holds.
Task<> MissionsSceneController::OpenAsync() {
    const Ref<MissionsSceneController> self(this);
    co_await MissionTracker::RefreshFromServerAsync();
    if (!self) co_return;
    SpawnList();
    RefreshTopBar();
    RefreshBundleState();
}

// Paired with OnDisable, so a disabled screen gets no profile events.
void MissionsSceneController::OnEnable() {
    OptimisticUpgradeCoordinator::ProfileChanged().Subscribe(this, &MissionsSceneController::OnProfileChanged);
}

void MissionsSceneController::OnDisable() { OptimisticUpgradeCoordinator::ProfileChanged().Unsubscribe(this); }

void MissionsSceneController::OnProfileChanged() {
    if (!IsActiveAndEnabled()) return;
    SpawnList();
    RefreshTopBar();
    RefreshBundleState();
}

// The timer text is hidden on the achievements tab, so its work, including the rollover refresh,
// runs on the daily tab alone.
void MissionsSceneController::Update() {
    BackKey::Press(backButton);
    if (_activeType == MissionType::Daily) UpdateResetTimer();
    UpdateBundlePulse();
}

// Each tab has a focus and a normal look, and one of the two shows at a time. _activeType is set
// first because both AdjustScrollArea and SpawnList read it.
void MissionsSceneController::SetTab(MissionType type) {
    _activeType = type;
    const bool daily = type == MissionType::Daily;
    SetActive(dailyTabFocus, daily);
    SetActive(achievementTabNormal, daily);
    SetActive(achievementTabFocus, !daily);
    SetActive(dailyTabNormal, !daily);
    SetActive(dailyBundlePanel, daily);
    if (dailyResetTimerText) dailyResetTimerText->GetNode().SetActive(daily);
    AdjustScrollArea();
    SpawnList();
}

// Lets the list reach the top of its parent while the bundle panel is hidden. A scene anchor
// maximum of (1, 0.8), for example, stays so on the daily tab and becomes (1, 1) on achievements.
void MissionsSceneController::AdjustScrollArea() {
    // The scene's anchor is read once, before SetAnchors below first changes it. Reading it again
    // later could take the stretched value for the original and lose the room for the bundle.
    if (!_anchorsCached && listContainer) {
        if (ScrollView* scroll = listContainer->GetComponentInParent<ScrollView>()) {
            _scrollRectRT = Widget(&scroll->GetNode());
            _scrollAnchorMaxWithBundle = _scrollRectRT->AnchorMax();
            _anchorsCached = true;
        }
    }
    if (!_scrollRectRT) return;
    const Vec2 max =
        _activeType == MissionType::Daily ? _scrollAnchorMaxWithBundle : Vec2{_scrollAnchorMaxWithBundle.x, 1};
    _scrollRectRT->SetAnchors(_scrollRectRT->AnchorMin(), max);
}

// Rebuilds the whole list for the active tab. The old rows go before the profile is looked up, so
// without a profile the list stays empty and the empty label keeps its last state.
void MissionsSceneController::SpawnList() {
    if (!listContainer) return;
    listContainer->DestroyChildren();
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile) return;
    const std::vector<const MissionData*> missions = MissionDatabase::GetVisibleByType(_activeType, *profile);
    SetActive(emptyStateLabel, missions.empty());
    for (const MissionData* mission : missions) {
        const int progress = profile->GetMissionProgress(mission->missionId);
        const bool claimed = profile->IsMissionClaimed(mission->missionId);
        // The complete template is for a reason to tap: 5 of 5 unclaimed uses it, while 3 of 5, or
        // 5 of 5 already claimed, uses the in-progress one. An empty complete key falls back to
        // the in-progress key, and with both empty the mission gets no row.
        std::string key = progress >= mission->goalAmount && !claimed ? completeRowTemplate : inProgressRowTemplate;
        if (key.empty()) key = inProgressRowTemplate;
        if (key.empty()) continue;
        const Widget row = listContainer.AddTemplate(key).Named(mission->missionId);
        MissionItemUI* item = row->GetComponent<MissionItemUI>();
        if (!item) continue;
        // The last two arguments are whether claiming is allowed now and whether this row is the
        // one being claimed. Taking them from the flags keeps the busy look when a profile change
        // rebuilds the list in the middle of a claim.
        item->Setup(
            mission, progress, claimed, [this](const MissionData* m) { OnClaim(m); }, !_claimInFlight,
            _claimInFlight && !_bundleClaimInFlight && _claimMissionId == mission->missionId);
    }
}

void MissionsSceneController::RefreshTopBar() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile) return;
    if (goldText) goldText->SetText(Grouped(profile->gold));
    if (gemText) gemText->SetText(Grouped(profile->gems));
}

// Fills in what the scene leaves unbound. A panel without a button gets one, whose target graphic
// is the panel's own image or else that of its child "Bg".
void MissionsSceneController::SetUpBundlePanel() {
    if (!dailyBundlePanel) return;
    if (!bundleClaimButton) {
        bundleClaimButton = dailyBundlePanel->GetComponent<Button>();
        if (!bundleClaimButton) {
            bundleClaimButton = dailyBundlePanel.With<Button>();
            Graphic* target = dailyBundlePanel->GetComponent<Image>();
            if (!target) {
                if (const Widget bg = dailyBundlePanel.Find("Bg")) target = bg->GetComponent<Image>();
            }
            if (target) bundleClaimButton->SetTarget(target);
        }
    }
    bundleClaimButton->SetHandler(this, &MissionsSceneController::OnBundleClicked);
    if (!bundleClaimedOverlay) bundleClaimedOverlay = dailyBundlePanel.Find("ClaimedOverlay");
    if (const Widget rewards = dailyBundlePanel.Find("MissionReward")) {
        const std::vector<Node*> children = rewards->Children();
        // Rewards are matched to the panel's children by position, so the order of the children
        // must follow _bundleRewards. The shorter of the two ends the loop.
        for (std::size_t i = 0; i < children.size() && i < _bundleRewards.size(); ++i) {
            const Widget entry(children[i]);
            if (const Widget text = entry.Find("Text")) text.SetText(Grouped(_bundleRewards[i].amount));
            if (_bundleRewards[i].type != BundleRewardType::Item) continue;
            const ItemData* item = ItemDatabase::GetByItemName(_bundleRewards[i].itemKey);
            const Widget icon = entry.Find("Icon");
            // An unknown item or one without an icon leaves the picture that the scene already
            // has.
            if (item && !item->icon.empty() && icon) icon.Icon(item->icon);
        }
    }
    _subtitleText = dailyBundlePanel->GetComponentInChildren<Text>();
}

// Derives the button, overlay and both texts from the profile and the claim flags. It keeps no
// state of its own, so it can be called after any change to them.
void MissionsSceneController::RefreshBundleState() {
    if (!dailyBundlePanel || !bundleClaimButton) return;
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const std::vector<std::string> dailyIds = MissionDatabase::GetDailyMissionIds();
    const int claimed = profile ? ClaimedDailyCount(*profile, dailyIds) : 0;
    const int total = static_cast<int>(dailyIds.size());
    // The test on total keeps an empty mission list from counting as complete, since 0 of 0 would
    // otherwise match.
    const bool allClaimed = profile && total > 0 && claimed == total;
    const std::string day = profile ? MissionTracker::TrustedMissionDay(*profile) : std::string();
    // An empty day means that the day isn't known, and the bundle then doesn't show as claimed.
    const bool claimedToday = profile && !day.empty() && MissionRules::IsBundleClaimedOn(*profile, day);
    const bool busy = _claimInFlight && _bundleClaimInFlight;

    bundleClaimButton->SetInteractable(!_claimInFlight && allClaimed && !claimedToday);
    SetActive(bundleClaimedOverlay, claimedToday);
    const std::string counted = std::to_string(claimed) + "/" + std::to_string(total) + " missions complete";
    if (_subtitleText) {
        std::string line = "<size=32><color=#BEB5B6>" + counted + "</color></size>";
        // The first match wins: a running bundle claim hides the other states, then comes claimed
        // today, then ready to claim, and the plain count is left for the rest.
        if (busy)
            line = "<size=36><color=#ffd84a><b>CLAIMING...</b></color></size>";
        else if (claimedToday)
            line = "<size=32><color=#7a8b95>Claimed — back tomorrow</color></size>";
        else if (allClaimed)
            line = "<size=36><color=#ffd84a><b>✨ TAP TO CLAIM! ✨</b></color></size>";
        _subtitleText->SetText("DAILY MISSION REWARDS\n" + line);
    }
    if (bundleProgressText) {
        std::string text = counted;
        if (busy)
            text = "CLAIMING...";
        else if (claimedToday)
            text = "Claimed — resets at midnight UTC";
        else if (allClaimed)
            text = "<color=#ffcc33>Tap to claim!</color>";
        bundleProgressText->SetText(text);
    }
}

// While the bundle can be claimed, the panel swings between 0.975 and 1.025 of its size, about
// once every 1.6 seconds (2π / 4).
void MissionsSceneController::UpdateBundlePulse() {
    if (!dailyBundlePanel) return;
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const bool pulsing = bundleClaimButton && bundleClaimButton->IsInteractable() && !_claimInFlight;
    if (pulsing) {
        _bundlePulseTimer += Time::Delta();
        dailyBundlePanel.Scale(1 + 0.025f * std::sin(4 * _bundlePulseTimer));
    } else if (const Vec2 scale = dailyBundlePanel->Scale(); Dot(scale - Vec2{1, 1}, scale - Vec2{1, 1}) >= 1e-10f) {
        // Reached when the pulse has stopped with the panel off its normal size. The tolerance in
        // the condition means the scale is reset once and then left alone.
        _bundlePulseTimer = 0;
        dailyBundlePanel.Scale(1);
    }
}

// Runs each frame but writes the text when the shown state changes. _lastResetMinute remembers
// that state: a minute count, -1 for no trusted time, or -2 for a rollover under way.
void MissionsSceneController::UpdateResetTimer() {
    if (!dailyResetTimerText) return;
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    DateTime serverNow;
    if (!profile || !MissionTracker::TryGetTrustedServerUtc(*profile, serverNow)) {
        if (_lastResetMinute != -1) dailyResetTimerText->SetText("Resets at 00:00 UTC");
        _lastResetMinute = -1;
        return;
    }
    // The profile was last reset on the server's current day, so count down to midnight. At
    // 21:30:30 there are 8970 seconds left, which is 149 whole minutes and shows as "2h 29m".
    if (serverNow.DayKey() == profile->lastDailyResetUtc) {
        const double remaining = std::max(0.0, (serverNow.Date().AddDays(1) - serverNow).TotalSeconds());
        const int minutes = static_cast<int>(remaining / 60);
        if (minutes == _lastResetMinute) return;
        _lastResetMinute = minutes;
        dailyResetTimerText->SetText(fmt::format("Resets In : {}h {:02}m", minutes / 60, minutes % 60));
        return;
    }
    if (_lastResetMinute != -2) dailyResetTimerText->SetText("Refreshing daily missions...");
    _lastResetMinute = -2;
    // Here the server's day differs from the profile's last reset. One refresh runs at a time, and
    // a new one starts no sooner than 15 seconds after the last start, so a failing server isn't
    // asked every frame.
    if (!_dailyRolloverRefreshInFlight && Time::RealtimePrecise() >= _nextDailyRolloverRefreshTimestamp) {
        _nextDailyRolloverRefreshTimestamp = Time::RealtimePrecise() + DailyRolloverRefreshRetryMs / 1000.0;
        (void)RolloverRefreshAsync();
    }
}

Task<> MissionsSceneController::RolloverRefreshAsync() {
    const Ref<MissionsSceneController> self(this);
    _dailyRolloverRefreshInFlight = true;
    const bool refreshed = co_await MissionTracker::RefreshFromServerAsync();
    if (!self) co_return;
    // A failed refresh leaves the old rows in place; UpdateResetTimer tries again after the wait.
    if (refreshed) {
        SpawnList();
        RefreshTopBar();
        RefreshBundleState();
    }
    _dailyRolloverRefreshInFlight = false;
    // Matches no minute count and neither marker, so the next UpdateResetTimer is sure to write
    // the text again.
    _lastResetMinute = INT32_MIN;
}

void MissionsSceneController::OnClaim(const MissionData* mission) {
    if (!mission) return;
    if (_claimInFlight) {
        Toast::Show(kBusyToast, 2.5f);
        return;
    }
    // The flags and the id must be set before RefreshClaimFeedback, which reads them to lock the
    // buttons and mark the claimed row.
    _claimInFlight = true;
    _bundleClaimInFlight = false;
    _claimMissionId = mission->missionId;
    // This call comes from a row's own callback, so the rows are updated in place rather than
    // destroyed and built again.
    RefreshClaimFeedback(false);
    (void)ClaimAsync(mission);
}

// An exception leaves claimed false and so ends like a refusal: a toast, then FinishClaim, which
// unlocks the buttons for another try.
Task<> MissionsSceneController::ClaimAsync(const MissionData* mission) {
    const Ref<MissionsSceneController> self(this);
    bool claimed = false;
    try {
        claimed = co_await MissionTracker::TryClaimAsync(mission);
    } catch (const std::exception& error) {
        Log::Warning("[Missions] Claim UI interrupted: {}", error.what());
    }
    if (!self) co_return;
    if (!claimed) Toast::Show("Could not claim the reward. Tap Claim to retry.", 2.5f);
    FinishClaim();
}

void MissionsSceneController::OnBundleClicked() {
    if (_claimInFlight) {
        Toast::Show(kBusyToast, 2.5f);
        return;
    }
    if (!bundleClaimButton || !bundleClaimButton->IsInteractable()) return;
    // With no mission id, no row shows itself as the one being claimed while the bundle is.
    _claimMissionId.clear();
    _claimInFlight = true;
    _bundleClaimInFlight = true;
    RefreshClaimFeedback(false);
    (void)ClaimBundleAsync();
}

Task<> MissionsSceneController::ClaimBundleAsync() {
    const Ref<MissionsSceneController> self(this);
    bool claimed = false;
    try {
        claimed = co_await MissionTracker::TryClaimBundleAsync();
    } catch (const std::exception& error) {
        Log::Warning("[Missions] Bundle claim UI interrupted: {}", error.what());
    }
    if (!self) co_return;
    if (!claimed) Toast::Show("Could not claim the reward. Tap to retry.", 2.5f);
    FinishClaim();
}

// The flags are cleared before the redraw because the new rows and the bundle button take their
// enabled state from them. The list is rebuilt in full, since a claimed mission can change its row
// template.
void MissionsSceneController::FinishClaim() {
    _claimInFlight = false;
    _bundleClaimInFlight = false;
    _claimMissionId.clear();
    RefreshClaimFeedback(true);
    RefreshTopBar();
}

void MissionsSceneController::RefreshClaimFeedback(bool rebuildList) {
    if (rebuildList) {
        SpawnList();
    } else if (listContainer) {
        // Inactive rows are included, so a hidden row doesn't come back with an outdated button
        // state.
        for (MissionItemUI* row : listContainer->GetComponentsInChildren<MissionItemUI>(Inactive::Include)) {
            row->SetClaimRequestState(!_claimInFlight,
                                      _claimInFlight && !_bundleClaimInFlight && row->MissionId() == _claimMissionId);
        }
    }
    RefreshBundleState();
}

void MissionsSceneController::OnBack() { SceneLoader::GoToMainMenu(); }

}  // namespace qv
