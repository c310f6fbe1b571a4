/*
 * Shows the participation track of the Arena Clash and claims its rewards. RefreshProgressStatus
 * fetches the status, UpdateProgressUi redraws text, track and button from it, and
 * RefreshMilestoneTrack rebuilds or restyles the nodes. ClaimProgress applies a successful claim
 * to the held status, plays the effects and then fetches again. _statusLoading and
 * _claimingProgress each stop a second request of their kind, and both are cleared before the
 * redraw that follows the answer.
 */
#include <fmt/format.h>

#include <cmath>

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "base/log.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "events/rewards/weekly_arena_event_rewards_popup.h"
#include "events/rules/arena_clash_progress.h"
#include "events/weekly_arena_event_manager.h"
#include "ui/common/locked_button.h"
#include "ui/common/toast.h"
#include "ui/common/ui_gentle_pulse.h"

namespace qv {
namespace {

using namespace ArenaClashProgress;

// The prefix joins the literals below at compile time and is undefined right after them.
#define QV_RPG "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/"
constexpr const char* TrackBgPath = QV_RPG "Component/Button/Button_Rectangle_01_Convex_Bluegray.Png";
constexpr const char* ClaimButtonPath = QV_RPG "Component/Button/Button_Rectangle_01_Convex_Blue.Png";
constexpr const char* TrackFillPath = QV_RPG "Component/Button/Button_Rectangle_01_Convex_Yellow.Png";
constexpr const char* TileFramePath = QV_RPG "Component/Frame/ItemFrame_02_Bg_Single_Brown.png";
constexpr const char* GlowPath = QV_RPG "Demo/Demo_Image/Image_Glow_Circle_01.png";
constexpr const char* CheckCirclePath = QV_RPG "Component/Button/Button_Circle_01_Green.Png";
constexpr const char* EnergyIconPath = QV_RPG "Component/UI_Etc/Resource_Icon_Energy.png";
constexpr const char* CoinsIconPath = QV_RPG "Component/Icon_ItemIcons/NoShadow/128/icon_coins.png";
constexpr const char* GemIconPath = QV_RPG "Component/Icon_ItemIcons/NoShadow/128/icon_gem_1_blue.png";
#undef QV_RPG
constexpr float kTrackWidth = 940;
constexpr const char* kLoadFailed = "Could not load Arena Clash progress. Please try again.";

using Popup = WeeklyArenaEventRewardsPopup;

}  // namespace

// Keys are matched exactly, case included. Any key besides these three is looked up as a tome.
Sprite Popup::LoadRewardSprite(const std::string& key) {
    if (key == "Energy") return Assets::TryLoadSprite(EnergyIconPath);
    if (key == "Gold") return Assets::TryLoadSprite(CoinsIconPath);
    if (key == "Gems") return Assets::TryLoadSprite(GemIconPath);
    return LoadTomeSprite(key);
}

// The track is built hidden and without nodes. UpdateProgressUi shows it once a status with
// progress enabled is there, and RefreshMilestoneTrack adds the nodes.
void Popup::BuildMilestoneTrack() {
    _trackRoot = _panel.Add("MilestoneTrack").Place({0.5f, 0}, {kTrackWidth, 120}, {0, 152});
    // Raised above the battle counts of the first nodes, which it would otherwise cover.
    _trackCaption = AddText(_trackRoot, "Caption", "PROGRESS 0/12", 18, Gold, Align::Left)
                        .Place({0, 1}, {420, 26}, {0, 26}, {0, 1});
    _trackCaption.With<Text>().Edit().spacing = 1.5f;
    // The bar is anchored to both sides of the track and 70 shorter, so it is 870 wide.
    const Widget bar = _trackRoot.Add("Bar")
                           .Anchors({0, 0.5f}, {1, 0.5f})
                           .Pivot({0.5f, 0.5f})
                           .Position({0, 4})
                           .Size({-70, 18})
                           .Sliced(Assets::TryLoadSprite(TrackBgPath), {0.1f, 0.12f, 0.2f, 1});
    _trackFill = bar.Add("Fill")
                     .Stretch(2)
                     .Image(Assets::TryLoadSprite(TrackFillPath), {1, 0.74f, 0.2f, 1})
                     .Filled(FillMethod::LeftToRight, 0);
    _trackRoot.Active(false);
}

// A call during a running load returns at once. A refused answer and an exception both clear the
// status, so the popup shows the "unavailable" text rather than old progress.
Task<> Popup::RefreshProgressStatus() {
    if (_statusLoading) co_return;
    _statusLoading = true;
    UpdateProgressUi();
    try {
        const WeeklyArenaEventStatus answer = co_await WeeklyArenaEventManager::GetStatus();
        // The popup may have been closed during the wait, and then its members must be left alone.
        if (!IsAlive()) co_return;
        _status = answer.success ? std::optional(answer) : std::nullopt;
        if (!_status) Toast::Show(answer.errorMessage.empty() ? kLoadFailed : answer.errorMessage, 3);
    } catch (const std::exception& fault) {
        Log::Warning("Arena Clash progress status failed: {}", fault.what());
        // An exception can also arrive after the popup has gone, so the same test is needed here.
        if (!IsAlive()) co_return;
        _status.reset();
        Toast::Show(kLoadFailed, 3);
    }
    // Cleared before the redraw, or the text would still say that progress is loading.
    _statusLoading = false;
    UpdateProgressUi();
}

void Popup::UpdateProgressUi() {
    const bool loaded = _status && _status->success;
    const bool previewing = IsPreviewingUpcomingEvent();
    // The status decides the rules only when it is loaded and belongs to the shown event. In a
    // preview of the upcoming event it describes the previous Clash, so the schedule decides
    // instead.
    const bool bounty = previewing || !loaded ? UseV2Schedule() : _status->scoringVersion > 1;
    _rulesNote.SetText(BuildRulesNote(bounty));
    const bool enabled = loaded && _status->progressEnabled;
    _progressText.Active(!loaded).SetText(_statusLoading ? "LOADING ARENA CLASH PROGRESS..."
                                                         : "PROGRESS UNAVAILABLE — CLOSE AND REOPEN TO RETRY");
    _trackRoot.Active(enabled);
    // Nodes are touched only when progress is enabled, which also means that a status is present.
    if (enabled) RefreshMilestoneTrack(previewing);
    _claimProgressButton.Active(enabled);
    // The button opens only when the status offers a claim and none is running.
    const bool claimable = enabled && _status->canClaimProgress && !_claimingProgress;
    const bool claimed = _status && _status->completedBattles >= GoalOf(*_status);
    // The first match wins, so a reward that is ready shows "CLAIM PROGRESS" even when the goal
    // has been reached. Only with nothing left to claim does a full count read as claimed.
    const char* label = _claimingProgress           ? "CLAIMING..."
                        : !_status                  ? "KEEP BATTLING"
                        : _status->canClaimProgress ? "CLAIM PROGRESS"
                        : claimed                   ? "PROGRESS CLAIMED"
                                                    : "KEEP BATTLING";
    _claimProgressButtonText.SetText(label);
    LockedButton::Set(_claimProgressButton, !claimable, ClaimButtonPath, _claimingProgress ? "" : LockedReason());
}

// Why the claim button cannot be pressed now: the battles still to fight for the next reward, or none left.
std::string Popup::LockedReason() const {
    if (!_status) return "Arena Clash progress is still loading.";
    const int shown = ShownBattles(*_status);
    for (const WeeklyArenaProgressMilestone& milestone : MilestonesOf(*_status)) {
        // Takes the first milestone above the shown count, so the list must run from few battles
        // to many. With 5 battles shown and the next milestone at 8, the text asks for 3 more.
        if (milestone.requiredBattles > shown) {
            const int left = milestone.requiredBattles - shown;
            return fmt::format("Fight {} more Arena {} for the next reward.", left, left == 1 ? "battle" : "battles");
        }
    }
    return "Every participation reward of this Clash is claimed.";
}

void Popup::RefreshMilestoneTrack(bool previewing) {
    if (!_trackRoot || !_status) return;
    const WeeklyArenaEventStatus& status = *_status;
    const int goal = GoalOf(status);
    const int shown = ShownBattles(status);
    _lastKnownClaimMask = std::max(0, status.progressClaimedMask);
    _trackCaption.SetText(fmt::format("{}<color=#FFFFFF>{}</color>/{}{}",
                                      previewing ? "PREVIOUS CLASH  " : "PROGRESS  ", shown, goal,
                                      status.canClaimProgress ? "   <color=#7FE39A>REWARD READY</color>" : ""));
    // Both numbers become floats first: 3 of 12 gives 0.25, where whole numbers would give 0. The
    // goal must not be 0.
    _trackFill.With<Image>().SetFillAmount(static_cast<float>(shown) / static_cast<float>(goal));
    const std::vector<WeeklyArenaProgressMilestone> milestones = MilestonesOf(status);
    // The nodes are rebuilt only when their number, a battle count or a reward key differs. New
    // progress or claims just restyle them, so running effects keep their widgets.
    bool same = _nodes.size() == milestones.size();
    for (size_t i = 0; same && i < milestones.size(); ++i) {
        same = _nodes[i].requiredBattles == milestones[i].requiredBattles &&
               _nodes[i].rewardKey == milestones[i].rewardKey;
    }
    if (!same) {
        for (const MilestoneNodeView& node : _nodes) {
            // The widgets are destroyed before the views that hold their handles are cleared.
            if (node.root) node.root.Destroy();
        }
        _nodes.clear();
        for (size_t i = 0; i < milestones.size(); ++i) {
            // A node is placed by its battle count against the goal, not by its position in the
            // list.
            _nodes.push_back(BuildMilestoneNode(static_cast<int>(i), milestones[i],
                                                NodeX(milestones[i].requiredBattles, goal, kTrackWidth)));
        }
    }
    for (size_t i = 0; i < milestones.size(); ++i) StyleNode(_nodes[i], milestones[i], static_cast<int>(i));
}

// Returns the finished view for the caller to store. Glow, check and pulse start switched off, and
// StyleNode turns on what the state calls for.
Popup::MilestoneNodeView Popup::BuildMilestoneNode(int index, const WeeklyArenaProgressMilestone& milestone, float x) {
    MilestoneNodeView node{.index = index,
                           .requiredBattles = milestone.requiredBattles,
                           .rewardKey = milestone.rewardKey,
                           .amount = milestone.amount};
    node.root = _trackRoot.Add(fmt::format("Milestone_{}", milestone.requiredBattles)).Centered({84, 120}, {x, 4});
    node.glow =
        node.root.Add("Glow").Centered({112, 112}).Image(Assets::TryLoadSprite(GlowPath), {1, 0.82f, 0.35f, 0.75f});
    node.glow.Active(false);
    node.tile = node.root.Add("Tile").Centered({60, 60}).Icon(Assets::TryLoadSprite(TileFramePath));
    // The icon is a child of the tile, inset by 9 on each side.
    node.icon = node.tile.Add("Icon").Stretch(9).Icon(LoadRewardSprite(milestone.rewardKey));
    node.check = node.root.Add("Check").Centered({26, 26}, {24, 22}).Image(Assets::TryLoadSprite(CheckCirclePath));
    AddText(node.check, "Mark", "✓", 18, kWhite, Align::Center).Stretch();
    node.check.Active(false);
    node.countText =
        AddText(node.root, "Count", std::to_string(milestone.requiredBattles), 17, MutedText, Align::Center)
            .Centered({84, 22}, {0, 46});
    node.amountText = AddText(node.root, "Amount", FormatRewardAmount(milestone.rewardKey, milestone.amount), 16,
                              TextColor, Align::Center)
                          .Centered({120, 22}, {0, -46});
    UIGentlePulse& pulse = node.root.With<UIGentlePulse>();
    pulse.scaleAmplitude = 0.06f;
    pulse.speed = 2.2f;
    pulse.SetEnabled(false);
    return node;
}

// Needs a status, which RefreshMilestoneTrack has checked. The index is the node's place in the
// list and goes to StateOf with the milestone. Glow and pulse mark a claimable node, the check a
// claimed one, and a locked one is dimmed.
void Popup::StyleNode(MilestoneNodeView& node, const WeeklyArenaProgressMilestone& milestone, int index) {
    const NodeState state = StateOf(*_status, milestone, index);
    // Kept apart from the state because a node can be claimed while the shown count is below its
    // threshold; its number then stays muted instead of gold.
    const bool reached = ShownBattles(*_status) >= milestone.requiredBattles;
    const Color tile = state == NodeState::Locked    ? Color{0.55f, 0.55f, 0.62f, 1}
                       : state == NodeState::Reached ? Color{0.9f, 0.9f, 0.9f, 1}
                       : state == NodeState::Claimed ? Color{0.62f, 0.68f, 0.62f, 1}
                                                     : kWhite;
    node.tile.With<Image>().SetColor(tile);
    node.icon.With<Image>().SetColor(state == NodeState::Locked ? Color{0.6f, 0.6f, 0.66f, 1} : kWhite);
    node.glow.Active(state == NodeState::Claimable);
    node.check.Active(state == NodeState::Claimed);
    node.root.With<UIGentlePulse>().SetEnabled(state == NodeState::Claimable);
    // A node that no longer pulses goes back to its normal size.
    if (state != NodeState::Claimable) node.root.Scale(1);
    node.amountText.With<Text>().SetColor(state == NodeState::Claimable ? Gold
                                          : state == NodeState::Claimed ? Color{0.7f, 0.85f, 0.7f, 1}
                                                                        : TextColor);
    node.countText.With<Text>().SetColor(state == NodeState::Locked    ? MutedText
                                         : state == NodeState::Claimed ? (reached ? Gold : MutedText)
                                                                       : Gold);
}

// Locks the button, sends the claim and handles three endings: a granted claim, an answer without
// a reward, and an exception. The first two fetch a new status afterwards; the exception keeps the
// present one, so the player can try again.
Task<> Popup::ClaimProgress() {
    if (_claimingProgress || !_status || !_status->canClaimProgress || _status->eventId.empty()) co_return;
    _claimingProgress = true;
    UpdateProgressUi();
    // Read before the wait, because the new rewards are found by comparing this mask with the one
    // after the claim.
    const int maskBefore = _status->progressClaimedMask;
    bool refreshAfterClaim = false;
    try {
        const WeeklyArenaProgressClaimResult result = co_await WeeklyArenaEventManager::ClaimProgress(_status->eventId);
        if (!IsAlive()) co_return;
        // An answer can succeed without granting anything, which counts as no reward ready. The
        // status is tested again because a rejection may have cleared it during the wait.
        if (result.success && result.claimed && _status) {
            refreshAfterClaim = true;
            _status->progressClaimedMask = MergeClaimedMask(maskBefore, result.progressClaimedMask);
            // Keeps the button locked until the next status says that there is more to claim.
            _status->canClaimProgress = false;
            // The larger count wins, so the shown progress does not step back.
            _status->completedBattles = std::max(_status->completedBattles, result.completedBattles);
            // Must come after the status is updated, since it uses the merged mask and the new
            // battle count.
            const int newly = NewlyClaimed(maskBefore, _status->progressClaimedMask, _status->completedBattles,
                                           MilestonesOf(*_status));
            AudioManager::PlayVictory();
            StartRoutine(PlayClaimFx(newly));
        } else {
            Toast::Show(
                result.errorMessage.empty() ? "No Arena Clash progress reward is ready yet." : result.errorMessage,
                2.5f);
            refreshAfterClaim = true;
        }
    } catch (const std::exception& fault) {
        Log::Warning("Arena Clash progress claim failed: {}", fault.what());
        if (!IsAlive()) co_return;
        Toast::Show("Arena Clash progress claim failed. Please try again.", 2.5f);
    }
    // Cleared before the redraw, or the button would stay on "CLAIMING...".
    _claimingProgress = false;
    UpdateProgressUi();
    if (refreshAfterClaim) RefreshProgressStatus();
}

// Handles a claim that is refused after it was shown. Messages for another player or event are
// ignored. The mask argument has no name because no single bits are undone: the whole status is
// dropped and loaded again.
void Popup::OnInstantProgressProjectionRejected(const std::string& playerId, const std::string& eventId, int,
                                                const std::string& message) {
    const auto player = GameServices::Player();
    if (!player || player->playerId != playerId || !_status || _status->eventId != eventId) return;
    _claimingProgress = false;
    _status.reset();
    UpdateProgressUi();
    Toast::ShowTracked(message.empty() ? "Arena progress rewards could not be verified. Refreshing..." : message, 3);
    RefreshProgressStatus();
}

// Starts the effects 0.14 seconds apart without waiting for them to end. Mask 6 plays node 1 and
// then node 2. The limit of 31 keeps the shift off the sign bit.
Routine Popup::PlayClaimFx(int newlyClaimedMask) {
    for (int i = 0; i < static_cast<int>(_nodes.size()) && i < 31; ++i) {
        if ((newlyClaimedMask & (1 << i)) == 0) continue;
        StartRoutine(PlayNodeFx(i));
        co_await RealSeconds(0.14f);
    }
}

Routine Popup::PlayNodeFx(int index) {
    // The nodes can have been rebuilt or removed before this effect starts, so the index is
    // checked first.
    if (index >= static_cast<int>(_nodes.size()) || !_nodes[index].root) co_return;
    // A copy, not a reference: a rebuild of _nodes during the effect would leave a reference
    // dangling. The copied handles are tested on each frame instead.
    const MilestoneNodeView node = _nodes[index];
    const Widget flash =
        node.root.Add("ClaimFlash").Centered({60, 60}).Image(Assets::TryLoadSprite(GlowPath), {1, 0.9f, 0.55f, 0.95f});
    const Vec2 start = node.root->Position() + Vec2{0, 40};
    // The text hangs on the track, not on the node, so it does not swell with it. For the same
    // reason it does not go away with the node and is destroyed separately below.
    const Widget floating = AddText(_trackRoot, "ClaimFloat", "+" + FormatRewardAmount(node.rewardKey, node.amount), 22,
                                    Gold, Align::Center)
                                .Centered({220, 30}, start)
                                .Group(1, false);
    // The pulse is stopped so that it and this effect do not both set the node's scale.
    node.root.With<UIGentlePulse>().SetEnabled(false);
    float t = 0;
    while (t < 0.9f && node.root && flash && floating) {
        const float a = std::clamp(t / 0.9f, 0.0f, 1.0f);
        // Half a sine wave over the first 40 percent: the scale peaks at 1.35 after 0.18 seconds
        // and is back at 1 after 0.36. The flash and the text carry on to 0.9.
        const float bump = a < 0.4f ? std::sin(3.14159265f * a / 0.4f) : 0.0f;
        node.root.Scale(1 + 0.35f * bump);
        flash.Size({60 + 130 * a, 60 + 130 * a});
        flash.With<Image>().SetColor({1, 0.9f, 0.55f, 0.95f * (1 - a)});
        floating.Position(start + Vec2{0, 46 * a});
        // Fully visible up to a = 0.7, then fading evenly: a = 0.85 gives 0.15 / 0.3 = 0.5.
        floating.Group(a <= 0.7f ? 1.0f : (1 - a) / 0.3f, false);
        co_await NextFrame();
        t += Time::UnscaledDelta();
    }
    // The loop also ends when one of the three widgets has gone, so each is tested by itself
    // before it is reset or destroyed.
    if (node.root) node.root.Scale(1);
    if (flash) flash.Destroy();
    if (floating) floating.Destroy();
}

}  // namespace qv
