/*
 * Shows one skill with its level, the tomes owned and the cost of the next level, and lets the
 * player spend tomes on it. Open, SetRarity and OnAction change the fields and then end in
 * Refresh, which redraws the popup from them. What the button says and whether it can be tapped
 * come from State, worked out anew at each use.
 */
#include "menu/prototype/skill_upgrade_popup_controller.h"

#include "base/collections.h"
#include "base/log.h"

namespace qv::prototype {

QV_COMPONENT(SkillUpgradePopupController);

void SkillUpgradePopupController::Open(const std::string& skillName, const std::string& description, const Sprite& icon,
                                       TomeRarity heroRarity, int skillLevel, int highestLevel, int ownedTomes,
                                       int tomeCost) {
    skillNameLabel.SetText(skillName);
    descriptionText.SetText(description);
    // An empty sprite leaves the icon that was there before.
    if (icon) skillIcon->SetSprite(icon);
    level = skillLevel;
    maxLevel = highestLevel;
    owned = ownedTomes;
    cost = tomeCost;
    Widget(this).Active(true);
    // Comes last because it calls Refresh, which reads the four numbers set above.
    SetRarity(heroRarity);
}

void SkillUpgradePopupController::SetRarity(TomeRarity heroRarity) {
    rarity = heroRarity;
    Refresh();
}

SkillUpgradePopupController::UpgradeState SkillUpgradePopupController::State() const {
    // Tested before the tomes, so a skill at 5 of 5 is Max even with tomes to spare.
    if (level >= maxLevel) return UpgradeState::Max;
    return owned >= cost ? UpgradeState::Ready : UpgradeState::Need;
}

void SkillUpgradePopupController::OnAction() {
    // Keeps owned from going below zero and level from passing maxLevel, whoever calls this.
    if (State() != UpgradeState::Ready) return;
    owned -= cost;
    Log::Info("Skill upgraded to Lv {}", ++level);
    Refresh();
}

void SkillUpgradePopupController::Refresh() {
    // A rarity with no entry in raritySets keeps the look drawn last; the rest of the popup is
    // still refreshed.
    if (const RaritySet* look = FindBy(raritySets, &RaritySet::rarity, rarity)) {
        tomeIcon->SetSprite(look->tomeIcon);
        tomeLabel.SetText(look->tomeName).Tint(look->tint);
        if (look->bannerBg) bannerBg->SetSprite(look->bannerBg);
        if (tintBannerByRarity) bannerBg->SetColor(look->tint);
    }
    const bool ready = State() == UpgradeState::Ready;
    const bool maxed = State() == UpgradeState::Max;
    levelLabel.SetText(fmt::format("Lv {}/{}", level, maxLevel));
    ownedValue.SetText(std::to_string(owned));
    costRow.Active(!maxed);
    // At the highest level the button keeps the background it had; only its text and tint change.
    if (!maxed) actionButton.Sliced(ready ? actionBgReady : actionBgDisabled);
    actionButton.Interactable(ready);
    // With 3 tomes owned and a cost of 5 this reads "NEED 2".
    actionLabel.SetText(maxed   ? "MAXED"
                        : ready ? "UPGRADE"
                                : fmt::format("NEED {}", cost - owned))
        .Tint(ready ? actionTextReady : actionTextDisabled);
}

}  // namespace qv::prototype
