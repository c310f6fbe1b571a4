/*
 * Draws the row of milestone nodes and keeps it in step with the held status. RefreshNodes
 * compares the row with the status, rebuilds the widgets only when a threshold or a reward has
 * changed, and then restyles each node. A tap on a node previews its rewards, and PlayClaimFx
 * flashes the newly claimed ones. A node's place in _nodes is also its place in
 * _status->milestones and its bit in the claim masks, so all three must keep the same order.
 */
#include <fmt/format.h>

#include <cmath>

#include "analytics/analytics_tracker.h"
#include "base/enum.h"
#include "base/format.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/definitions/item_data.h"
#include "core/definitions/item_database.h"
#include "core/loot/chest_loot_roller.h"
#include "events/limited_progress_event_popup.h"
#include "events/limited_progress_event_popup_art.h"
#include "events/rules/limited_progress_event_display.h"
#include "ui/common/localization_manager.h"
#include "ui/common/toast.h"
#include "ui/common/ui_gentle_pulse.h"

namespace qv {
namespace {

using namespace LimitedProgressEventPopupArt;

constexpr int kMostNodes = 7;
constexpr float kTrackHalfWidth = 492;
constexpr Color kBlueLine{0.48f, 0.68f, 0.94f, 0.72f};
constexpr Color kBlueMarker{0.48f, 0.68f, 0.94f, 1};

// The four fixed kinds are matched against both type and id, ignoring case, before the id is tried
// as an item category. An item whose icon does not load falls through to the chest, like an
// unknown id.
Sprite RewardSprite(const StarRewardGrant& reward) {
    const auto is = [&](std::string_view kind) {
        return EqualsIgnoreCase(reward.type, kind) || EqualsIgnoreCase(reward.id, kind);
    };
    if (is("Gold")) return Art(CoinsPath);
    if (is("Gems")) return Art(GemPath);
    if (is("Energy")) return Art(EnergyPath);
    if (is("XP")) return Art(XpPath);
    if (const auto category = ParseEnum<ItemCategory>(reward.id)) {
        if (const ItemData* item = ItemDatabase::GetItem(*category)) {
            if (const Sprite icon = Art(item->icon)) return icon;
        }
    }
    return Art(ChestPath);
}

// Covers at most the first three rewards. A blank display name falls back to the friendly form of
// the id, and a blank id to the "no reward" text. An amount of zero or less leaves the number out.
// An empty list gives an empty string, which ShowRewardDetails replaces.
std::string RewardSummary(const std::vector<StarRewardGrant>& rewards) {
    std::vector<std::string> parts;
    for (size_t i = 0; i < std::min<size_t>(3, rewards.size()); ++i) {
        const StarRewardGrant& reward = rewards[i];
        std::string name = !Trim(reward.displayName).empty() ? reward.displayName
                           : Trim(reward.id).empty()         ? LocalizationManager::Get("limited_event.no_reward")
                                                             : ChestLootRoller::FriendlyName(reward.id);
        parts.push_back(reward.amount > 0 ? Grouped(reward.amount) + " " + name : name);
    }
    return Join(parts, "  •  ");
}

// A negative mask counts as empty, and an index from 31 up reads as unset, which keeps the shift
// off the sign bit. Mask 5 has bits 0 and 2 set.
bool Bit(int mask, int index) { return index < 31 && (std::max(0, mask) & (1 << index)) != 0; }

}  // namespace

void LimitedProgressEventPopup::RefreshNodes() {
    // Without a good status the count is 0, which differs from the size of a filled row and so
    // clears it.
    const int count = IsGood() ? std::min<int>(kMostNodes, static_cast<int>(_status->milestones.size())) : 0;
    bool same = count == static_cast<int>(_nodes.size());
    for (int i = 0; same && i < count; ++i) {
        const LimitedProgressEventMilestone& milestone = _status->milestones[i];
        // Score and claim flags are left out of the comparison on purpose of cost: they change the
        // look only, so the widgets and any running flash survive such an update.
        same = _nodes[i].requiredScore == milestone.requiredScore &&
               _nodes[i].rewardSignature == LimitedProgressEventDisplay::RewardSignature(milestone.rewards);
    }
    if (!same) RebuildNodes(IsGood() ? _status->milestones : std::vector<LimitedProgressEventMilestone>{}, count);
    // After the check above _nodes holds exactly count entries, so both lists can share the index.
    for (int i = 0; i < count; ++i) StyleNode(_nodes[i], _status->milestones[i], i);
}

void LimitedProgressEventPopup::RebuildNodes(const std::vector<LimitedProgressEventMilestone>& milestones, int count) {
    for (const NodeView& node : _nodes) {
        // The old widgets are destroyed while their handles are still held; after the clear
        // nothing here refers to them.
        if (node.root) node.root.Destroy();
    }
    _nodes.clear();
    for (int i = 0; i < count; ++i) {
        // Nodes are spread evenly by position, not by score. With five nodes, i = 1 gives t = 0.25
        // and x = 0.25 * 984 - 492 = -246. A single node sits in the middle, which also avoids
        // dividing by zero.
        const float t =
            count == 1 ? 0.5f : std::clamp(static_cast<float>(i) / static_cast<float>(count - 1), 0.0f, 1.0f);
        BuildNode(i, milestones[i], t * 2 * kTrackHalfWidth - kTrackHalfWidth);
    }
}

void LimitedProgressEventPopup::BuildNode(int index, const LimitedProgressEventMilestone& milestone, float x) {
    // This number counts from 1 and goes to analytics; the mask bits use the position from 0
    // instead.
    NodeView node{.milestoneIndex = milestone.index >= 1 ? milestone.index : index + 1,
                  .requiredScore = milestone.requiredScore,
                  .rewards = milestone.rewards,
                  .rewardSignature = LimitedProgressEventDisplay::RewardSignature(milestone.rewards)};
    node.root = _trackRoot.Add(fmt::format("Milestone_{}", milestone.requiredScore))
                    .Place({0.5f, 1}, {154, 210}, {x, -216}, {0.5f, 1});
    UIGentlePulse& pulse = node.root.With<UIGentlePulse>();
    pulse.scaleAmplitude = 0.025f;
    pulse.speed = 2.1f;
    pulse.SetEnabled(false);
    // The tap handler keeps the position, not the node: the local view is moved into _nodes at the
    // end, and the vector may move its elements as it grows.
    const int slot = index;
    node.root.Add("HitTarget")
        .Stretch(3)
        .Image({0, 0, 0, 0})
        .CatchTaps()
        .Button(this,
                [this, slot] {
                    // The row may have become shorter since the button was made, so the position
                    // is checked at each tap.
                    if (slot < static_cast<int>(_nodes.size())) ShowRewardDetails(_nodes[slot]);
                })
        .NoFeedback();
    const auto at = [&](std::string_view name, Vec2 size, Vec2 position) {
        return node.root.Add(name).Place({0.5f, 1}, size, position);
    };
    node.connector = at("Connector", {4, 12}, {0, 4}).Image(Muted);
    node.connectorLower = at("ConnectorLower", {4, 12}, {0, -50}).Image(Muted);
    // Turned by 45 degrees the square becomes a diamond, and the inner square turns with it as its
    // child.
    node.markerOuter = at("TrackMarker", {26, 26}, {0, 29}).Rotation(45).Image(Muted);
    node.markerInner = node.markerOuter.Add("Inner").Centered({12, 12}).Image(White);
    node.tileMarkerOuter = at("TileMarker", {28, 28}, {0, -56}).Rotation(45).Image(Muted);
    node.tileMarkerInner = node.tileMarkerOuter.Add("Inner").Centered({12, 12}).Image(White);
    node.glow = at("Glow", {166, 166}, {0, -126}).Icon(Art(TileFocusGlowPath), {1, 0.82f, 0.35f, 0.92f});
    node.tile = at("Tile", {144, 144}, {0, -126}).Icon(Art(TileLockedPath));
    node.rewardGroup = node.tile.Add("RewardContent").Stretch().Group(1, false);
    const int shown = std::min<int>(3, static_cast<int>(milestone.rewards.size()));
    for (int i = 0; i < shown; ++i) {
        const Vec2 size = shown == 1 ? Vec2{94, 94} : shown == 2 ? Vec2{72, 72} : Vec2{58, 58};
        // Offsets from the tile's centre: one icon at 0, two at -30 and 30, three at -39, 0 and
        // 39. The icons shrink as their number grows.
        const float offset = shown == 1 ? 0 : shown == 2 ? (i == 0 ? -30.0f : 30.0f) : static_cast<float>(i - 1) * 39;
        const Sprite icon = RewardSprite(milestone.rewards[i]);
        const Widget image =
            node.rewardGroup.Add(fmt::format("RewardIcon_{}", i)).Centered(size, {offset, 0}).Icon(icon);
        image.With<Image>().SetEnabled(static_cast<bool>(icon));
    }
    node.border = at("StateBorder", {152, 152}, {0, -126}).Icon(Art(TileBorderReachedPath));
    const Sprite check = Art(ClaimedCheckPath);
    node.check = at("Check", {34, 34}, {52, -68}).Icon(check, White);
    node.threshold =
        AddText(node.root, "Threshold", LimitedProgressEventDisplay::FormatCompactNumber(milestone.requiredScore), 40,
                Muted, Align::Center, _displayFont, 30)
            .Anchors({0, 1}, {1, 1})
            .Pivot({0.5f, 1})
            .Position({0, 0})
            .Size({-4, 44});
    _nodes.push_back(std::move(node));
}

// Needs a status, which holds because RefreshNodes calls it only with a good one. Claimed outranks
// reached for the tile art. With score 120, threshold 100 and only the claimable bit set, the node
// gets the reached tile plus border, glow and pulse.
void LimitedProgressEventPopup::StyleNode(NodeView& node, const LimitedProgressEventMilestone& milestone, int index) {
    const int score = std::max(0, _status->score);
    // Flag or mask bit is enough. ClaimRewards updates just the masks, so the bit turns the node
    // claimed before a new status brings the flag, and it also overrides a claimable flag that is
    // still set.
    const bool claimed = milestone.claimed || Bit(_status->claimedMask, index);
    const bool reached = milestone.earned || score >= milestone.requiredScore;
    const bool ready = !claimed && (milestone.claimable || Bit(_status->claimableMask, index));
    node.tile.Icon(Art(claimed   ? TileClaimedPath
                       : reached ? TileReachedPath
                                 : TileLockedPath),
                   claimed ? Color{0.82f, 0.82f, 0.9f, 0.88f} : kWhite);
    node.border.Active(ready);
    node.rewardGroup.Group(claimed ? 0.66f : reached ? 1.0f : 0.88f, false);
    node.glow.Active(ready);
    node.check.Active(claimed && Art(ClaimedCheckPath));
    node.threshold.With<Text>().SetColor(reached ? Gold : Muted);
    const Color line = reached ? Gold.WithAlpha(0.92f) : kBlueLine;
    node.connector.With<Image>().SetColor(line);
    node.connectorLower.With<Image>().SetColor(line);
    const Color marker = reached ? Gold : kBlueMarker;
    const Color inner = reached ? Color{1, 0.91f, 0.58f, 1} : Color{0.72f, 0.84f, 1, 1};
    node.markerOuter.With<Image>().SetColor(marker);
    node.tileMarkerOuter.With<Image>().SetColor(marker);
    node.markerInner.With<Image>().SetColor(inner);
    node.tileMarkerInner.With<Image>().SetColor(inner);
    node.root.With<UIGentlePulse>().SetEnabled(ready);
    // Once the pulse stops driving the scale, the node is put back to its normal size.
    if (!ready) node.root.Scale(1);
    node.root["HitTarget"].Interactable(IsGood());
}

void LimitedProgressEventPopup::ShowRewardDetails(const NodeView& node) const {
    const std::string summary = RewardSummary(node.rewards);
    Toast::Show(Trim(summary).empty() ? LocalizationManager::Get("limited_event.no_reward") : summary, 3);
    AnalyticsTracker::Track("limited_progress_reward_previewed",
                            {{"event_id", _status ? _status->eventId : ""},
                             {"event_kind", _presentation ? _presentation->wireKind : ""},
                             {"milestone_index", node.milestoneIndex},
                             {"required_score", node.requiredScore}});
}

// Starts the flashes 0.14 seconds apart without waiting for one to end, so they overlap. Mask 5
// starts node 0 and then node 2.
Routine LimitedProgressEventPopup::PlayClaimFx(int mask) {
    for (int i = 0; i < static_cast<int>(_nodes.size()); ++i) {
        if (!Bit(mask, i)) continue;
        StartRoutine(PlayNodeFx(_nodes[i].root));
        co_await RealSeconds(0.14f);
    }
}

// Takes its own widget handle, so a rebuild of _nodes during the effect does not disturb it; the
// loop ends as soon as the node or the flash is gone.
Routine LimitedProgressEventPopup::PlayNodeFx(Widget node) {
    if (!node) co_return;
    const Widget flash =
        node.Add("ClaimFlash").Place({0.5f, 1}, {78, 78}, {0, -126}).Image(Art(GlowPath), {1, 0.9f, 0.55f, 0.95f});
    flash->SetSiblingIndex(1);
    float elapsed = 0;
    while (elapsed < 0.75f && node && flash) {
        const float t = std::clamp(elapsed / 0.75f, 0.0f, 1.0f);
        // The swell takes only the first 40 percent: it peaks at 1.28 after 0.15 seconds and is
        // back at 1 after 0.3, while the flash goes on growing from 78 to 180 and fading.
        node.Scale(1 + 0.28f * std::sin(std::min(1.0f, 2.5f * t) * 3.14159265f));
        flash.Size({78 + 102 * t, 78 + 102 * t});
        flash.With<Image>().SetColor({1, 0.9f, 0.55f, 1 - t});
        co_await NextFrame();
        elapsed += Time::UnscaledDelta();
    }
    if (node) node.Scale(1);
    if (flash) flash.Destroy();
}

}  // namespace qv
