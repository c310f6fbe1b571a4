// The arena clash's rank rewards, and its participation track: every verified battle of the clash, won or lost,
// counts towards milestones that one CLAIM PROGRESS claims together.
#pragma once

#include <optional>
#include <vector>

#include "core/records/weekly_event_records.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "events/rewards/weekly_event_rewards_popup.h"

namespace qv {

// Show attaches the component to its own overlay and then calls Build; OnEnable only subscribes,
// so attaching the component elsewhere does not lay out the popup.
class WeeklyArenaEventRewardsPopup : public WeeklyEventRewardsPopup {
public:
    // Brings the open one to the front, or builds one.
    static void Show();
    static bool IsOpen() { return _active != nullptr; }
    // Null when none is open. Close clears it before the overlay is destroyed, so fetch it again
    // rather than keep it across a Close.
    static WeeklyArenaEventRewardsPopup* Active() { return _active; }
    void Close() override;

    static bool IsPreviewingUpcomingEvent();
    static bool UseV2Schedule();
    static std::string BuildRulesNote(bool bountyScoring);
    static Sprite LoadRewardSprite(const std::string& key);

    Task<> RefreshProgressStatus();
    Task<> ClaimProgress();
    // Refers to the popup's own member, so the reference must not outlive the popup. The optional
    // starts empty and has to be tested before use.
    const std::optional<WeeklyArenaEventStatus>& Status() const { return _status; }

private:
    struct MilestoneNodeView {
        int index = 0;
        int requiredBattles = 0;
        std::string rewardKey;
        int amount = 0;
        Widget root, tile, glow, icon, check, amountText, countText;
    };

    Sprite ShardIconFor(std::string_view key) const override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Build();
    void BuildMilestoneTrack();
    void UpdateProgressUi();
    std::string LockedReason() const;
    void RefreshMilestoneTrack(bool previewing);
    void StyleNode(MilestoneNodeView& node, const WeeklyArenaProgressMilestone& milestone, int index);
    MilestoneNodeView BuildMilestoneNode(int index, const WeeklyArenaProgressMilestone& milestone, float x);
    void OnInstantProgressProjectionRejected(const std::string& playerId, const std::string& eventId, int targetMask,
                                             const std::string& message);
    Routine PlayClaimFx(int newlyClaimedMask);
    Routine PlayNodeFx(int node);

    // Shared by the whole class and not an owner: the popup goes when its overlay is destroyed.
    // Show sets it, and both Close and OnDestroy reset it if it still points at the popup in
    // question.
    static inline WeeklyArenaEventRewardsPopup* _active = nullptr;

    std::optional<WeeklyArenaEventStatus> _status;
    bool _statusLoading = false;
    bool _claimingProgress = false;
    Widget _rulesNote, _progressText, _trackRoot, _trackFill, _trackCaption;
    std::vector<MilestoneNodeView> _nodes;
    int _lastKnownClaimMask = 0;
    Widget _claimProgressButton, _claimProgressButtonText;
    // The handle that OnEnable gets from Subscribe; OnDisable gives it back and resets it to 0,
    // its value when nothing is subscribed.
    int _subscription = 0;
};

}  // namespace qv
