// The 7-day and the 30-day login reward popups, one day cell each, and the art of a cell's border.
#pragma once

#include <functional>
#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/widget.h"
#include "progression/rules/daily_reward_data.h"

namespace qv {

class Button;
class Image;
class Text;

// Picks the border and its decoration together, from one default, focus or advanced pair.
class DailyRewardSlotStateSwap : public Component {
public:
    Ref<Image> borderImage;
    Ref<Image> borderDecoImage;
    Sprite borderDefault, borderFocus, borderAdvanced, decoDefault, decoFocus, decoAdvanced;
    QV_RECORD(borderImage, borderDecoImage, borderDefault, borderFocus, borderAdvanced, decoDefault, decoFocus,
              decoAdvanced)

    enum class SlotState { Claimed = 0, Today = 1, Future = 2 };
    void ApplyState(SlotState state, bool milestone);
};

// One day's cell. It keeps no state of its own: Setup sets every part again, so a cell can be
// refilled freely.
class DailyRewardSlotUI : public Component {
public:
    using SlotState = DailyRewardSlotStateSwap::SlotState;

    Ref<Text> dayLabel;
    Ref<Image> rewardIcon;
    Ref<Text> amountText;
    Widget claimedCheckmark;
    Widget focusOutline;
    Widget lockedDim;
    // Shown on a milestone day in every state, unlike the advanced border, which is for future
    // days only.
    Widget milestoneRibbon;
    Ref<DailyRewardSlotStateSwap> stateSwap;
    QV_RECORD(dayLabel, rewardIcon, amountText, claimedCheckmark, focusOutline, lockedDim, milestoneRibbon, stateSwap)

    void Setup(int day, const DailyRewardEntry& entry, SlotState state);
};

class DailyRewardPopupUI : public Component {
public:
    // The one switch between the two popups: it selects the track, the table, the title and what a
    // tap claims.
    bool isShortTrack = true;
    Ref<Text> titleText;
    Ref<Text> progressText;
    Ref<Button> closeButton;
    // In day order, with index 0 for day 1. Empty entries are skipped, but still use up their day.
    std::vector<Ref<DailyRewardSlotUI>> slots;
    Ref<Button> claimButton;
    Ref<Text> claimButtonText;
    QV_RECORD(isShortTrack, titleText, progressText, closeButton, slots, claimButton, claimButtonText)

    std::function<void()> OnClosed;

    void Show();
    void Hide();
    void Refresh();
    void OnClaimClicked();

private:
    void OnCreate() override;
    Task<> ClaimAsync();

    // True from the tap until the claim has been answered or has failed.
    bool _claimInFlight = false;
};

}  // namespace qv
