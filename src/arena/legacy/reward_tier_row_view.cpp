/*
 * Writes one reward tier into a row of the popup, where Setup fills the texts and pictures and
 * leaves the row unlit, so highlighting has to follow it.
 */
#include "arena/legacy/reward_tier_row_view.h"

namespace qv::legacy {

QV_COMPONENT(RewardTierRowView);

void RewardTierRowView::Setup(const ArenaRewardsPopupController::TierData& tier, const Sprite& featuredShardIcon) {
    const bool badged = static_cast<bool>(tier.badge);
    // Badge and plaque exclude each other: a tier without a badge picture puts its number on the
    // top plaque.
    tierBadgeRoot.Active(badged);
    topPlaqueRoot.Active(!badged);
    if (badged) {
        if (tierBadge) {
            tierBadge->SetSprite(tier.badge);
            tierBadge->SetColor(tier.badgeTint);
        }
        if (tierNumber) tierNumber->SetText(tier.badgeNumber);
    } else if (topNumber) {
        topNumber->SetText(tier.badgeNumber);
    }
    if (tierLabel) tierLabel->SetText(tier.label);
    if (tierSubLabel) {
        // An empty sub label hides its text instead of leaving a blank line.
        Widget(tierSubLabel).Active(!tier.subLabel.empty());
        if (!tier.subLabel.empty()) tierSubLabel->SetText(tier.subLabel);
    }
    if (gemAmount) gemAmount->SetText(tier.gems);
    if (shardAmount) shardAmount->SetText(tier.shards);
    SetShardIcon(featuredShardIcon);
    SetHighlighted(false);
}

void RewardTierRowView::SetHighlighted(bool on) {
    _highlighted = on;
    // The background changes only when both pictures exist, while the border below follows the
    // state in any case.
    if (rowBackground && bgNormal && bgHighlight) rowBackground->SetSprite(on ? bgHighlight : bgNormal);
    highlightBorder.Active(on);
}

void RewardTierRowView::SetShardIcon(const Sprite& icon) {
    // An empty icon keeps the picture the layout already has.
    if (shardIcon && icon) shardIcon->SetSprite(icon);
}

}  // namespace qv::legacy
