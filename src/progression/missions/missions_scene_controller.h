// The scene "Missions": the day's missions and the achievements in two tabs, and on the first the daily bundle, which
// pays once every daily mission of the day is claimed.
#pragma once

#include <array>
#include <string>

#include "engine/scene/component.h"
#include "engine/ui/widget.h"
#include "progression/rules/mission_data.h"

namespace qv {

class Button;
class Text;

class MissionsSceneController : public Component {
public:
    // Shortest time between the starts of two rollover refreshes, in milliseconds; the controller
    // divides it by 1000.0 for its clock in seconds.
    static constexpr int DailyRolloverRefreshRetryMs = 15'000;

    enum class BundleRewardType { Gold, Gem, Item };
    struct BundleEntry {
        BundleRewardType type;
        int amount;
        // Read for entries of type Item alone; gold and gems leave it empty.
        const char* itemKey;
    };

    Widget listContainer;
    std::string inProgressRowTemplate;
    // For missions that are reached but not yet claimed. When empty, the in-progress template
    // stands in.
    std::string completeRowTemplate;
    Widget dailyBundlePanel;
    Ref<Text> dailyResetTimerText;
    // May be left unset: SetUpBundlePanel then finds or adds a button on the panel.
    Ref<Button> bundleClaimButton;
    Widget bundleClaimedOverlay;
    Ref<Text> bundleProgressText;
    Ref<Button> dailyTabButton;
    Ref<Button> achievementTabButton;
    Widget dailyTabFocus;
    Widget achievementTabFocus;
    Widget dailyTabNormal;
    Widget achievementTabNormal;
    Ref<Button> backButton;
    Ref<Button> homeButton;
    Ref<Text> goldText;
    Ref<Text> gemText;
    Widget emptyStateLabel;
    QV_RECORD(listContainer, inProgressRowTemplate, completeRowTemplate, dailyBundlePanel, dailyResetTimerText,
              bundleClaimButton, bundleClaimedOverlay, bundleProgressText, dailyTabButton, achievementTabButton,
              dailyTabFocus, achievementTabFocus, dailyTabNormal, achievementTabNormal, backButton, homeButton,
              goldText, gemText, emptyStateLabel)

    void SetTab(MissionType type);
    void OnBack();
    void SpawnList();
    void RefreshTopBar();
    void RefreshBundleState();
    // Pass true to rebuild the rows, false to change the claim state of the existing ones.
    void RefreshClaimFeedback(bool rebuildList);

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    Task<> OpenAsync();
    void OnProfileChanged();
    void OnClaim(const MissionData* mission);
    Task<> ClaimAsync(const MissionData* mission);
    void OnBundleClicked();
    Task<> ClaimBundleAsync();
    void FinishClaim();
    void SetUpBundlePanel();
    void AdjustScrollArea();
    void UpdateBundlePulse();
    void UpdateResetTimer();
    Task<> RolloverRefreshAsync();

    MissionType _activeType = MissionType::Daily;
    Widget _scrollRectRT;
    // The anchor as the scene sets it, valid once _anchorsCached is true.
    Vec2 _scrollAnchorMaxWithBundle;
    bool _anchorsCached = false;
    Ref<Text> _subtitleText;
    float _bundlePulseTimer = 0;
    // True during a mission claim and during a bundle claim.
    bool _claimInFlight = false;
    // Tells the two kinds of claim apart; true only together with _claimInFlight.
    bool _bundleClaimInFlight = false;
    // Empty unless a single mission is being claimed.
    std::string _claimMissionId;
    bool _dailyRolloverRefreshInFlight = false;
    // In seconds of Time::RealtimePrecise; zero lets the first refresh start at once.
    double _nextDailyRolloverRefreshTimestamp = 0;
    // Minutes last shown, or -1 without trusted time, -2 during a rollover, INT32_MIN to force a
    // write.
    int _lastResetMinute = INT32_MIN;
};

}  // namespace qv
