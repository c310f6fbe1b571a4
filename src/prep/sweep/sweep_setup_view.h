// The first page of the sweep dialog: how many battles to run, what they cost, and what they should pay.
#pragma once

#include <array>

#include "engine/ui/slider.h"
#include "prep/sweep/sweep_target.h"
#include "prep/sweep/sweep_tooltip.h"

namespace qv {

class SweepSetupView : public Component {
public:
    // Armed waits for the second tap that a large sweep needs.
    enum class Confirm { Ready, Armed, InFlight, Retry };

    Action onConfirm;
    Action onCancel;

    void BuildSetupGroup(SweepTooltip& tooltip);
    void Open(const SweepTarget& target, int maxCount);
    int Count() const;
    void SetConfirm(Confirm state);

private:
    static constexpr std::array kTickValues{1, 2, 4, 8, 16, 32};

    void Update() override;
    void BuildSlider();
    void BuildTicks();
    void BuildInfoChips();
    void BuildRewardSlots(SweepTooltip& tooltip);

    void ShowPower();
    void OnSliderChanged();
    void ShowCount();
    void OnConfirmPressed();
    Routine ResetConfirmAfter(float seconds);

    SweepTarget _target;
    Confirm _confirm = Confirm::Ready;
    int _lastSliderInt = -1;
    RoutineHandle _disarm;

    Ref<Text> _subheadText;
    Ref<Text> _countBigText;
    Ref<Slider> _countSlider;
    std::array<Widget, kTickValues.size()> _tickButtons;
    Widget _energyChip;
    Widget _powerChip;
    Widget _rewardSlots;
    Widget _confirmButton;
};

}  // namespace qv
