// One cell of the battle pass track: the free or the premium reward of a tier, claimed, claimable or locked.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/component.h"
#include "engine/ui/widget.h"
#include "progression/rules/battle_pass_season.h"

namespace qv {

class Button;
class Image;
class RewardTileShine;
class Text;

class BattlePassRewardSlot : public Component {
public:
    // The widgets and references below are optional: the code tests each one before use, so a
    // cell's layout may leave some out.
    Ref<Image> itemIcon;
    Ref<Text> itemNameText;
    Widget claimedCheck;
    Widget focusGlow;
    Widget lockedOverlay;
    Ref<Button> button;
    Ref<Image> cardImage;
    Sprite cardNormalSprite, cardClaimableSprite;
    Color cardNormalColor = kWhite, cardClaimableColor = kWhite, cardClaimedColor = kWhite;
    Color nameNormalColor = {0.745f, 0.71f, 0.714f, 1};
    Color nameClaimableColor = {0.639f, 0.298f, 0.02f, 1};
    Widget idleGlow;
    // The idle glow shows while the reward can't be claimed and goes out once it is claimed,
    // unless this is set.
    bool keepIdleGlowWhenClaimed = false;
    Ref<Image> glowImage;
    Color glowNormalColor = kWhite, glowClaimableColor = kWhite;
    QV_RECORD(itemIcon, itemNameText, claimedCheck, focusGlow, lockedOverlay, button, cardImage, cardNormalSprite,
              cardClaimableSprite, cardNormalColor, cardClaimableColor, cardClaimedColor, nameNormalColor,
              nameClaimableColor, idleGlow, keepIdleGlowWhenClaimed, glowImage, glowNormalColor, glowClaimableColor)

    using ClaimHandler = std::function<void(const BattlePassTier*, bool)>;
    void Setup(const BattlePassTier* tier, bool premium, int currentXp, bool premiumOwned, ClaimHandler onClaim);
    // Call after Setup, which supplies the base look and decides whether the reward is claimable
    // at all.
    void SetClaimFeedback(bool requestInFlight, bool pending);
    bool Matches(int tierNumber, bool premium) const;
    void OnClick();

private:
    void ApplyIdleGlow(bool claimable);
    void ApplyClaimShine();
    void ApplyStateStyling(bool claimable, bool claimed);

    // Borrowed, not owned. It is read again on a press and in Matches, so the tier must outlive
    // its use here.
    const BattlePassTier* _tier = nullptr;
    bool _premium = false;
    // Set by Setup alone. A running request only masks it, so the button can become active again
    // afterwards.
    bool _canClaim = false;
    bool _claimed = false;
    // The look that Setup produced, restored when no claim is pending.
    std::string _baseItemName;
    Color _baseItemNameColor = kWhite;
    bool _baseItemNameBold = false;
    Color _baseIconColor = kWhite;
    ClaimHandler _onClaim;
    Ref<RewardTileShine> _claimShine;
    // Tells "not searched yet" apart from "searched and found none", which a null reference alone
    // can't do.
    bool _claimShineLooked = false;
};

}  // namespace qv
