/*
 * Shows a battle pass offer from the component's own fields: stat cards, hero, XP bar and purchase
 * button. The first frame passes those fields through the same setters that later changes use, and
 * each setter stores its value before it draws. A purchase only writes a log line and leaves owned
 * as it is.
 */
#include "menu/prototype/premium_battle_pass_controller.h"

#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"

namespace qv::prototype {

QV_COMPONENT(StatCardView);
QV_COMPONENT(PremiumBattlePassController);

void StatCardView::Setup(const StatEntry& entry) {
    if (entry.icon) statIcon->SetSprite(entry.icon);
    statValue.SetText(entry.value);
    statCaption.SetText(entry.caption);
}

void PremiumBattlePassController::OnFirstFrame() {
    statRow->DestroyChildren();
    for (const StatEntry& entry : stats) statRow.AddTemplate(statCardPrefab).With<StatCardView>().Setup(entry);
    SetHero(offer);
    SetXp(xp, false);
    SetOwned(owned);
    daysLeftLabel.SetText(fmt::format("{} DAYS LEFT", daysLeft));
}

void PremiumBattlePassController::SetHero(const HeroOffer& hero) {
    offer = hero;
    // A negative rarity turns into a huge index and fails the range checks. Where a list has no
    // entry, the look set before stays.
    const auto rarity = static_cast<size_t>(offer.rarity);
    if (rarity < cardFrames.size() && cardFrames[rarity]) cardFrame->SetSprite(cardFrames[rarity]);
    if (rarity < rarityBadges.size() && rarityBadges[rarity]) rarityBadge->SetSprite(rarityBadges[rarity]);
    if (rarity < rarityNames.size()) rarityLabel.SetText(rarityNames[rarity]);
    if (rarity < rarityTints.size()) {
        cardGlow->SetColor(rarityTints[rarity]);
        cardFootGem->SetColor(rarityTints[rarity]);
    }
    if (offer.art) heroArt->SetSprite(offer.art);
    heroName.SetText(offer.displayName);
    unlockLabel.SetText("UNLOCK " + offer.displayName);
    shardsLabel.SetText(offer.shardsLabel);
    tiersLabel.SetText(offer.tiersLabel);
}

void PremiumBattlePassController::SetXp(int value, bool animate) {
    // With xpMax 1000, a value of 1500 is stored as 1000 and fills the bar; with xpMax 0 or less,
    // XP and fill are both 0.
    xp = Clamp(value, 0, std::max(0, xpMax));
    xpValue.SetText(Grouped(xp));
    xpTotal.SetText(fmt::format("/ {} PASS XP", Grouped(xpMax)));
    const float start = xpBarFill->FillAmount();
    const float target = xpMax < 1 ? 0 : static_cast<float>(xp) / static_cast<float>(xpMax);
    // Ends an earlier animation, which would otherwise go on writing its own fill. The new one
    // starts from the fill reached so far, while the numbers change at once.
    StopAllRoutines();
    if (!animate || !IsActiveAndEnabled()) return xpBarFill->SetFillAmount(target);
    StartRoutine(Animate(xpAnimSeconds, [this, start, target](float progress) {
        xpBarFill->SetFillAmount(Lerp(start, target, Eased(Ease::OutCubic, progress)));
    }));
}

void PremiumBattlePassController::SetOwned(bool isOwned) {
    owned = isOwned;
    purchaseButton.Interactable(!owned);
    // Swapped only if both sprites are set, so that the button cannot get stuck on one of them.
    if (purchaseBgGold && purchaseBgOwned) purchaseButton.Sliced(owned ? purchaseBgOwned : purchaseBgGold);
    purchaseLabel.SetText(owned ? "PREMIUM ACTIVE" : "UNLOCK PREMIUM • " + OrElse(_localizedPrice, fallbackPrice))
        .Tint(owned ? labelOwned : labelGold);
}

void PremiumBattlePassController::SetLocalizedPrice(std::string price) {
    _localizedPrice = std::move(price);
    // Draws the label again, as the price is part of it until the pass is owned.
    SetOwned(owned);
}

void PremiumBattlePassController::OnPurchase() {
    if (!owned) Log::Info("[PremiumBattlePass] Purchase requested");
}

}  // namespace qv::prototype
