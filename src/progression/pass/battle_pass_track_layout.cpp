// The geometry of the battle pass track: the content's width, the tier markers under their columns, the fill that
// reaches a marker as its tier unlocks, and the first scroll to the tier that matters.
#include <cmath>

#include "app/game_services.h"
#include "base/format.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "engine/ui/ui.h"
#include "progression/pass/battle_pass_controller.h"

namespace qv {
namespace {

// A node under a hidden ancestor doesn't count either, even if it is active itself.
bool Counts(const Node& node) { return node.IsActiveInHierarchy(); }

// The centre of a node, in the local space of another.
float LocalCenterX(const Node& node, const Node& space) {
    return space.WorldToLocal(node.LocalToWorld(node.LocalRect().Center())).x;
}

// Adds nothing if the row is missing, is too short or has that column hidden. The caller divides
// by count, so it must check for zero.
void AddColumnCenter(const Widget& row, int index, const Node& space, float& sum, int& count) {
    if (!row || index >= row->ChildCount()) return;
    const Node& child = row->Child(index);
    if (!Counts(child)) return;
    sum += LocalCenterX(child, space);
    ++count;
}

// Gives 0 at the area's left edge and 1 at its right edge, and values outside that range for nodes
// beyond it. The width must not be zero.
float NormalisedXInArea(const Node& node, const Node& area, float width) {
    return (LocalCenterX(node, area) - area.LocalRect().Left()) / width;
}

}  // namespace

Widget BattlePassController::ScrollViewNode() const {
    if (!premiumContainer) return {};
    ScrollView* scroll = premiumContainer->GetComponentInParent<ScrollView>();
    return scroll ? Widget(&scroll->GetNode()) : Widget();
}

// Makes the content as wide as the widest of the three rows plus 24. Rows of 1800, 1750 and 1200
// give 1824.
void BattlePassController::ResizeScrollContent() {
    const Widget scrollNode = ScrollViewNode();
    ScrollView* scroll = scrollNode ? scrollNode->GetComponent<ScrollView>() : nullptr;
    if (!scroll || !scroll->Content()) return;
    Layout::Update();
    float width = 0;
    for (const Widget& row : {premiumContainer, freeContainer, tierLevelContainer}) {
        if (!row) continue;
        Layout::Rebuild(*row);
        width = std::max(width, std::max(0.0f, Layout::PreferredWidth(*row)));
    }
    // When no row reports a width, the content keeps its present size instead of shrinking to the
    // bare margin.
    if (width <= 0) return;
    Node& content = *scroll->Content();
    content.SetSizeDelta({width + 24, content.SizeDelta().y});
    Layout::Rebuild(content);
}

// Shifts the whole marker row by the average gap between markers and columns. If a marker sits at
// 100 and its premium and free cells are centred at 110 and 114, its gap is 12. The gap is
// measured afresh on each call, so repeated calls don't add up.
void BattlePassController::AlignTierMarkersToColumns() {
    if (!tierLevelContainer || !tierLevelContainer->Parent() || tierLevelContainer->ChildCount() == 0) return;
    const Node& space = *tierLevelContainer->Parent();
    float total = 0;
    int markers = 0;
    for (int i = 0; i < tierLevelContainer->ChildCount(); ++i) {
        const Node& marker = tierLevelContainer->Child(i);
        if (!Counts(marker)) continue;
        float sum = 0;
        int count = 0;
        AddColumnCenter(premiumContainer, i, space, sum, count);
        AddColumnCenter(freeContainer, i, space, sum, count);
        if (count == 0) continue;
        total += sum / static_cast<float>(count) - LocalCenterX(marker, space);
        ++markers;
    }
    if (markers == 0) return;
    const float offset = total / static_cast<float>(markers);
    // Gaps under half a unit are left alone, so an aligned row isn't nudged again and again.
    if (std::abs(offset) < 0.5f) return;
    if (std::abs(offset) > 200) {
        Log::Warning("[BattlePass] Tier marker alignment skipped, delta {} out of expected range.", Decimal(offset, 1));
        return;
    }
    tierLevelContainer->SetPosition(tierLevelContainer->Position() + Vec2{offset, 0});
}

// Maps XP to a slider value that meets each marker exactly when its tier unlocks, whatever the
// spacing of the columns. With markers at 0.2 and 0.4 for 100 and 200 XP, 50 XP gives 0.1 and 150
// XP gives 0.3. Without usable markers or a measured width it falls back to XP divided by the
// season's maximum.
float BattlePassController::TrackValueForXp(int xp) const {
    const int maxXp = _season ? _season->MaxXp() : 0;
    const float linear = maxXp > 0 ? std::clamp(static_cast<float>(xp) / static_cast<float>(maxXp), 0.0f, 1.0f) : 0;
    if (!_season || _season->tiers.empty() || !trackSlider || !trackSlider->Fill() || !tierLevelContainer)
        return linear;
    const Node* area = trackSlider->Fill()->Parent();
    if (!area) return linear;
    const float width = area->LocalRect().width;
    if (width <= 1) return linear;
    const int n = std::min(tierLevelContainer->ChildCount(), static_cast<int>(_season->tiers.size()));
    bool anchored = false;
    float value = 0;
    int previous = 0;
    for (int i = 0; i < n; ++i) {
        const Node& marker = tierLevelContainer->Child(i);
        if (!Counts(marker)) continue;
        const int required = _season->tiers[static_cast<std::size_t>(i)].xpRequired;
        // A tier that needs no more XP than the last marker passed is skipped, so of several tiers
        // with equal requirements the first visible one sets the position.
        if (anchored && previous >= required) continue;
        const float d = NormalisedXInArea(marker, *area, width);
        if (xp < required) {
            const float step = static_cast<float>(required - previous);
            // Before the first marker both value and previous are 0, so the fill grows from the
            // left edge. The check on step avoids dividing by zero.
            const float share = step <= 0.01f ? 0 : std::clamp(static_cast<float>(xp - previous) / step, 0.0f, 1.0f);
            value += (d - value) * share;
            return std::clamp(value, 0.0f, 1.0f);
        }
        anchored = true;
        value = d;
        previous = required;
    }
    // Once the last counted marker is passed the fill rests on it, even if that is short of the
    // slider's end.
    return anchored ? std::clamp(value, 0.0f, 1.0f) : linear;
}

void BattlePassController::ApplyTrackFill(int xp) {
    if (!trackSlider) return;
    trackSlider->SetRange(0, 1);
    // The value is set without notifying listeners, because this is a display update and not the
    // user moving the slider.
    trackSlider->SetValueWithoutNotify(std::clamp(TrackValueForXp(xp), 0.0f, 1.0f));
    if (Node* fill = trackSlider->Fill()) {
        const bool shown = trackSlider->Value() > 0.0005f;
        if (fill->IsActive() != shown) fill->SetActive(shown);
    }
}

// The order matters: the layout places the columns, the markers then move to them, and the fill is
// measured from the moved markers.
void BattlePassController::RefreshTrackAlignment() {
    Layout::Update();
    AlignTierMarkersToColumns();
    ApplyTrackFill(CurrentBattlePassXp());
    ScheduleTrackRealign();
}

void BattlePassController::ScheduleTrackRealign() {
    if (!IsActiveAndEnabled()) return;
    RestartRoutine(_trackRealignRoutine, TrackRealignNextFrame());
}

// Repeats the alignment one frame later, for sizes that settle only then. It calls the steps
// directly, since RefreshTrackAlignment would schedule another pass every frame.
Routine BattlePassController::TrackRealignNextFrame() {
    co_await NextFrame();
    _trackRealignRoutine = {};
    if (!IsActiveAndEnabled()) co_return;
    Layout::Update();
    AlignTierMarkersToColumns();
    ApplyTrackFill(CurrentBattlePassXp());
}

// Calls that come before the season is there or while the component is inactive leave the flag
// unset, so a later call can still scroll. The flag is set as the routine starts, so further calls
// don't restart it.
void BattlePassController::ScheduleInitialAutoScroll() {
    if (_initialAutoScrollDone || !_season || _season->tiers.empty() || !IsActiveAndEnabled()) return;
    _initialAutoScrollDone = true;
    RestartRoutine(_initialScrollRoutine, AutoScrollToRelevantTier());
}

// Picks the first unlocked tier with something to claim, else the first tier still locked, else
// the last one.
Routine BattlePassController::AutoScrollToRelevantTier() {
    co_await NextFrame();
    Layout::Update();
    const Widget scrollNode = ScrollViewNode();
    ScrollView* scroll = scrollNode ? scrollNode->GetComponent<ScrollView>() : nullptr;
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // Everything is checked again here, because the season or the profile may have changed during
    // the frame's wait.
    if (!scroll || !scroll->Content() || !profile || !premiumContainer || premiumContainer->ChildCount() == 0 ||
        !_season) {
        _initialScrollRoutine = {};
        co_return;
    }
    const int n = std::min(static_cast<int>(_season->tiers.size()), premiumContainer->ChildCount());
    // Looks at the rewards and claims only; the loop below tests the XP. A premium reward counts
    // only if the player owns the premium track.
    const auto claimable = [&](const BattlePassTier& tier) {
        const bool free = tier.freeReward && tier.freeReward->IsValid() && !profile->IsFreeTierClaimed(tier.tierNumber);
        const bool premium = profile->battlePassPremium && tier.premiumReward && tier.premiumReward->IsValid() &&
                             !profile->IsPremiumTierClaimed(tier.tierNumber);
        return free || premium;
    };
    int target = -1;
    for (int i = 0; i < n && target < 0; ++i) {
        const BattlePassTier& tier = _season->tiers[static_cast<std::size_t>(i)];
        if (tier.xpRequired <= profile->battlePassXp && claimable(tier)) target = i;
    }
    for (int i = 0; i < n && target < 0; ++i) {
        if (_season->tiers[static_cast<std::size_t>(i)].xpRequired > profile->battlePassXp) target = i;
    }
    if (target < 0) target = n - 1;
    const Node& targetNode = premiumContainer->Child(target);
    const Node* viewport = &scroll->Viewport();
    const Node& content = *scroll->Content();
    const float centre = content.WorldToLocal(targetNode.WorldRect().Center()).x;
    const float viewportWidth = viewport->LocalRect().width;
    const float scrollable = std::max(0.0f, content.LocalRect().width - viewportWidth);
    float position = 0;
    // Puts the target's centre 35% of the way across the viewport. With content 2000 wide, a
    // viewport of 800 and a centre 880 from the left, that is (880 - 280) / 1200 = 0.5. The clamp
    // holds the first and last tiers at the ends.
    if (scrollable > 0.5f)
        position = std::clamp((centre - content.LocalRect().Left() - 0.35f * viewportWidth) / scrollable, 0.0f, 1.0f);
    scroll->SetNormalizedPosition(position);
    _initialScrollRoutine = {};
}

}  // namespace qv
