/*
 * Turns a tier's reward, the track's XP and the player's claims into the look of one cell, and
 * passes its press on. Setup works out whether the reward is claimed, claimable or locked, paints
 * that state and records the resulting icon and name style as a base. SetClaimFeedback then lays
 * the look of a running request over that base or restores it, so it depends on an earlier Setup.
 * A press goes to the handler that Setup received; the cell itself never changes the profile.
 */
#include "progression/pass/battle_pass_reward_slot.h"

#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/ui.h"
#include "ui/common/reward_tile_shine.h"

namespace qv {

QV_COMPONENT(BattlePassRewardSlot);

namespace {

void SetActive(const Widget& widget, bool active) {
    if (widget) widget->SetActive(active);
}

}  // namespace

void BattlePassRewardSlot::Setup(const BattlePassTier* tier, bool premium, int currentXp, bool premiumOwned,
                                 ClaimHandler onClaim) {
    // A null tier is accepted: there is then no valid reward, so the name is empty, the icon is
    // disabled and nothing can be claimed.
    _tier = tier;
    _premium = premium;
    _onClaim = std::move(onClaim);
    const BattlePassReward* reward = tier ? tier->RewardOf(premium) : nullptr;
    const bool valid = reward && reward->IsValid();
    const bool hasIcon = valid && !reward->icon.empty() && Assets::Has(reward->icon);
    if (itemIcon) {
        if (hasIcon) itemIcon->SetSprite(reward->icon);
        itemIcon->SetPreserveAspect(true);
        itemIcon->SetEnabled(hasIcon);
    }
    if (itemNameText) itemNameText->SetText(valid ? reward->displayName : "");

    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const int number = tier ? tier->tierNumber : 0;
    // Claims come from the current player's profile, while XP and premium ownership come from the
    // caller. Without a profile the cell counts as unclaimed.
    _claimed = profile && (premium ? profile->IsPremiumTierClaimed(number) : profile->IsFreeTierClaimed(number));
    const bool eligible = premiumOwned || !premium;
    // Reaching the requirement exactly is enough: with 300 XP required, 299 leaves the tier locked
    // and 300 unlocks it.
    const bool unlocked = tier && currentXp >= tier->xpRequired;
    _canClaim = valid && unlocked && !_claimed && eligible;

    SetActive(claimedCheck, _claimed);
    if (_claimed && claimedCheck) claimedCheck->SetAsLastSibling();
    SetActive(focusGlow, _canClaim);
    ApplyIdleGlow(_canClaim);
    ApplyClaimShine();
    SetActive(lockedOverlay, !_claimed && (!unlocked || (premium && !premiumOwned)));
    ApplyStateStyling(_canClaim, _claimed);

    // This has to follow ApplyStateStyling, which sets the name's alpha back to 1 and would wipe
    // out the dimming.
    const bool dimmed = !_claimed && !eligible;
    if (itemIcon && itemIcon->IsEnabled()) itemIcon->SetColor(kWhite.WithAlpha(dimmed ? 0.62f : 1));
    if (itemNameText) itemNameText->SetColor(itemNameText->GetColor().WithAlpha(dimmed ? 0.78f : 1));

    // The base is taken after styling and dimming, so that ending a pending claim brings back the
    // finished look, faded alpha included.
    _baseIconColor = itemIcon ? itemIcon->GetColor() : kWhite;
    _baseItemName = itemNameText ? itemNameText->GetText() : std::string();
    _baseItemNameColor = itemNameText ? itemNameText->GetColor() : kWhite;
    _baseItemNameBold = itemNameText && itemNameText->Style().bold;

    if (button) {
        // A cell can be set up again, so the former handler is cleared before a new one is
        // attached.
        button->OnClick().Clear();
        button->SetInteractable(_canClaim);
        if (_canClaim) button->SetHandler(this, &BattlePassRewardSlot::OnClick);
    }
    SetClaimFeedback(false, false);
}

// The two flags are separate: requestInFlight switches off the button and the focus glow, while
// pending gives this cell the claiming text and the faded icon.
void BattlePassRewardSlot::SetClaimFeedback(bool requestInFlight, bool pending) {
    const bool active = _canClaim && !requestInFlight;
    if (button) button->SetInteractable(active);
    SetActive(focusGlow, active);
    ApplyIdleGlow(active);
    ApplyClaimShine();
    // The minimum keeps the fade from ever brightening an icon: a base alpha of 1 or 0.62 drops to
    // 0.38, and one already below that stays as it is.
    if (itemIcon && itemIcon->IsEnabled())
        itemIcon->SetColor(_baseIconColor.WithAlpha(pending ? std::min(_baseIconColor.a, 0.38f) : _baseIconColor.a));
    if (!itemNameText) return;
    if (pending) {
        itemNameText->SetText("CLAIMING...");
        itemNameText->SetColor({1, 0.82f, 0.28f, 1});
        itemNameText->Edit().bold = true;
    } else {
        itemNameText->SetText(_baseItemName);
        itemNameText->SetColor(_baseItemNameColor);
        itemNameText->Edit().bold = _baseItemNameBold;
    }
}

bool BattlePassRewardSlot::Matches(int tierNumber, bool premium) const {
    // Compares tier numbers, not pointers, and is false as long as the cell has no tier.
    return _tier && _tier->tierNumber == tierNumber && _premium == premium;
}

void BattlePassRewardSlot::OnClick() {
    if (_onClaim) _onClaim(_tier, _premium);
}

void BattlePassRewardSlot::ApplyIdleGlow(bool claimable) {
    SetActive(idleGlow, !claimable && (!_claimed || keepIdleGlowWhenClaimed));
}

void BattlePassRewardSlot::ApplyClaimShine() {
    // The search runs once, and a search that finds nothing is remembered too. The focus glow is
    // searched if there is one, else the cell's own node.
    if (!_claimShineLooked) {
        _claimShineLooked = true;
        Node& holder = focusGlow ? *focusGlow : GetNode();
        _claimShine = holder.GetComponent<RewardTileShine>();
    }
    if (_claimShine) _claimShine->SetEnabled(false);
}

void BattlePassRewardSlot::ApplyStateStyling(bool claimable, bool claimed) {
    if (cardImage) {
        const Sprite& sprite = claimable ? cardClaimableSprite : cardNormalSprite;
        // An unset sprite leaves the card's present image in place; only the tint then tells the
        // states apart.
        if (sprite) cardImage->SetSprite(sprite);
        cardImage->SetColor(claimable ? cardClaimableColor : claimed ? cardClaimedColor : cardNormalColor);
    }
    if (glowImage) glowImage->SetColor(claimable ? glowClaimableColor : glowNormalColor);
    if (itemNameText) itemNameText->SetColor((claimable ? nameClaimableColor : nameNormalColor).WithAlpha(1));
}

}  // namespace qv
