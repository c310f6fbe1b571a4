// One row of the missions screen: a mission's title and tier, its progress or its claim button, and its rewards.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/component.h"
#include "engine/ui/widget.h"

namespace qv {

class Button;
class Image;
class Slider;
class Text;
struct MissionData;

class MissionItemUI : public Component {
public:
    Ref<Image> iconImage;
    Ref<Text> titleText;
    Ref<Text> descriptionText;
    Widget progressGroup;
    Ref<Slider> progressSlider;
    Ref<Text> progressValueText;
    Widget claimGroup;
    Ref<Button> claimButton;
    Ref<Text> claimButtonText;
    Ref<Image> rewardIcon;
    Ref<Text> rewardAmountText;
    Widget claimedOverlay;
    QV_RECORD(iconImage, titleText, descriptionText, progressGroup, progressSlider, progressValueText, claimGroup,
              claimButton, claimButtonText, rewardIcon, rewardAmountText, claimedOverlay)

    void Setup(const MissionData* mission, int currentProgress, bool claimed,
               std::function<void(const MissionData*)> onClaim, bool claimRequestsAvailable, bool claimTargetBusy);
    void SetClaimRequestState(bool requestAvailable, bool targetBusy);
    std::string MissionId() const;
    void OnClaim();

private:
    void ConfigureProgressLayout();
    void RefreshBonusReward();
    void CaptureRewardLayout();
    void RestoreRewardLayout();

    const MissionData* _mission = nullptr;
    std::function<void(const MissionData*)> _onClaim;
    bool _canClaim = false;
    bool _progressLayoutConfigured = false;

    Widget _rewardGroup;
    Widget _primaryRewardIconRect;
    Widget _primaryRewardAmountRect;
    Vec2 _rewardGroupBaseSize;
    Vec2 _rewardGroupBasePosition;
    Vec2 _primaryRewardIconBasePosition;
    Vec2 _primaryRewardAmountBasePosition;
    Ref<Image> _bonusRewardIcon;
    Ref<Text> _bonusRewardAmountText;
    bool _rewardLayoutCaptured = false;
};

// The icon of a reward: the configured one, else gold, gems and energy by kind and an item by its definition. Null
// when there is none.
SpriteSource ResolveMissionRewardIcon(int rewardKind, const std::string& itemKey, const std::string& configuredIcon);

}  // namespace qv
