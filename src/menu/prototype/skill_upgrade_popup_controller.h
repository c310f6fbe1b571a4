// A mock-up of the skill upgrade popup, on the template "SkillUpgradeMockUp". An upgrade changes only what it shows.
#pragma once

#include "engine/ui/ui.h"

namespace qv::prototype {

QV_ENUM(TomeRarity, Uncommon, Rare, Epic, Legendary);

// How the popup looks for one rarity. Refresh finds the entry by its rarity field, so the order of
// raritySets need not follow the enum.
struct RaritySet {
    TomeRarity rarity = TomeRarity::Rare;
    Sprite tomeIcon;
    Sprite bannerBg;
    std::string tomeName;
    // Colours the tome's name, and the banner too while tintBannerByRarity is on.
    Color tint = kWhite;
    QV_RECORD(rarity, tomeIcon, bannerBg, tomeName, tint)
};

class SkillUpgradePopupController : public Component {
public:
    // Worked out by State from level, maxLevel, owned and cost and not stored, so it cannot fall
    // out of step with them.
    enum class UpgradeState { Need, Ready, Max };

    std::vector<RaritySet> raritySets;
    Ref<Image> bannerBg, skillIcon, tomeIcon;
    Widget skillNameLabel, levelLabel, descriptionText, costRow, tomeLabel, ownedValue, actionButton, actionLabel;
    bool tintBannerByRarity = true;
    Sprite actionBgDisabled, actionBgReady;
    Color actionTextDisabled{0.2f, 0.22f, 0.29f, 1};
    Color actionTextReady{0.92f, 1, 0.94f, 1};
    TomeRarity rarity = TomeRarity::Rare;
    // Writing to this or the three numbers below redraws nothing by itself. Open sets all four and
    // then refreshes the popup.
    int level = 1;
    int maxLevel = 5;
    int owned = 0;
    int cost = 1;
    QV_RECORD(raritySets, bannerBg, skillIcon, tomeIcon, skillNameLabel, levelLabel, descriptionText, costRow,
              tomeLabel, ownedValue, actionButton, actionLabel, tintBannerByRarity, actionBgDisabled, actionBgReady,
              actionTextDisabled, actionTextReady, rarity, level, maxLevel, owned, cost)

    void Open(const std::string& skillName, const std::string& description, const Sprite& icon, TomeRarity heroRarity,
              int skillLevel, int highestLevel, int ownedTomes, int tomeCost);
    // Redraws everything, not the rarity alone, since it goes through Refresh.
    void SetRarity(TomeRarity heroRarity);
    UpgradeState State() const;
    void OnAction();
    void Close() { Widget(this).Hidden(); }
    QV_ACTIONS(OnAction, Close)

private:
    // Draws whatever the fields hold by then: the values of the record, or those of an Open that
    // came earlier.
    void OnFirstFrame() override { Refresh(); }
    void Refresh();
};

}  // namespace qv::prototype
