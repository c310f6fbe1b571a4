// The screen of the limited progress events, the expedition and the ascension: the event's emblem and countdown, the
// score against the goal, a track of up to seven milestone caches, the expedition's energy allowance, and a claim of
// every reached milestone at once. It keeps its own copy of the status consistent with what it claimed.
#pragma once

#include <optional>
#include <vector>

#include "core/records/limited_event_records.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/ui/widget.h"
#include "events/limited_progress_event_catalog.h"

namespace qv {

class LimitedProgressEventPopup : public Component {
public:
    static constexpr float PanelWidth = 1200;
    static constexpr float PanelHeight = 820;
    static constexpr Color Gold{1, 0.78f, 0.24f, 1};
    static constexpr Color White{0.96f, 0.94f, 0.88f, 1};
    static constexpr Color Muted{0.7f, 0.76f, 0.88f, 1};
    static constexpr Color Green{0.35f, 0.95f, 0.5f, 1};
    static constexpr Color Red{1, 0.38f, 0.32f, 1};

    static bool IsOpen();
    // Shows the status that the caller holds at once, and loads a fresh one.
    static void Show(const std::optional<LimitedProgressEventStatus>& status);
    static LimitedProgressEventPopup* Active() { return _active; }

    // Refused while a claim runs.
    void Close();
    void CloseImmediate();
    Task<> ClaimRewards();
    Task<> RefreshStatus();
    // The shop's resource packs; closes at once, even while a claim runs.
    void OpenEnergyPacks();
    const std::optional<LimitedProgressEventStatus>& HeldStatus() const { return _status; }

private:
    struct NodeView {
        int milestoneIndex = 0;
        int requiredScore = 0;
        Widget root, tile, border, glow, connector, connectorLower, markerOuter, markerInner, tileMarkerOuter,
            tileMarkerInner, rewardGroup, check, threshold;
        std::vector<StarRewardGrant> rewards;
        std::string rewardSignature;
    };

    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;
    void Build();
    void BuildHeader();
    void BuildCapacityPanel();
    void BuildTrack();
    void BuildButtons();
    Widget BuildButton(const Widget& parent, std::string_view name, std::string_view label, std::string_view sprite,
                       Action onTap);
    void ResolvePresentation();
    void ApplyStatus(std::optional<LimitedProgressEventStatus> status);
    void RefreshAll();
    void RefreshHeader();
    void RefreshTimer();
    void RefreshCapacity();
    void RefreshTrack();
    void RefreshNodes();
    void RebuildNodes(const std::vector<LimitedProgressEventMilestone>& milestones, int count);
    void BuildNode(int index, const LimitedProgressEventMilestone& milestone, float x);
    void StyleNode(NodeView& node, const LimitedProgressEventMilestone& milestone, int index);
    void RefreshClaimState();
    std::string ClaimLockedReason() const;
    void SetTimerPlate(const char* plate, Color pip, const std::string& text);
    bool ShowBoundaryRefresh(int64_t remainingMs);
    void ShowRewardDetails(const NodeView& node) const;
    void HandleInstantClaimProjectionRejected(const std::string& playerId, const std::string& eventId, int targetMask,
                                              const std::string& message);
    void FitToSafeArea();
    Routine PlayClaimFx(int mask);
    Routine PlayNodeFx(Widget node);
    bool IsGood() const { return _status && _status->success; }
    int64_t ServerNowMs() const;

    static inline LimitedProgressEventPopup* _active = nullptr;

    std::optional<LimitedProgressEventStatus> _status;
    const LimitedProgressEventPresentation* _presentation = nullptr;
    bool _loading = false;
    bool _claiming = false;
    int64_t _clockOffsetMs = 0;
    float _nextTimerRefresh = 0;
    float _nextStatusRefresh = 0;
    Rect _lastSafeRect{-1, -1, -1, -1};
    std::vector<NodeView> _nodes;
    Widget _safeArea, _panel, _panelInnerGlow, _headerGlow, _headerFrame, _headerBorder, _headerIcon, _title,
        _timerPlate, _timerStatusPip, _timer, _instruction, _progressValue, _statusMessage, _trackRoot, _trackFill,
        _trackFrameFill, _capacityRoot, _organicCapacity, _packCapacity, _capacityWarning, _shopButton, _claimButton,
        _claimButtonText;
    FontSource _titleFont, _displayFont, _bodyFont;
    int _subscription = 0;
};

}  // namespace qv
