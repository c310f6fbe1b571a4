// A mock-up of the premium pass offer, with sample values from its template "PremiumPassMockUp". It buys nothing.
#pragma once

#include "engine/ui/ui.h"

namespace qv::prototype {

// The order counts: a value serves as the index into the four lists of
// PremiumBattlePassController, with Rare at 0, Epic at 1 and Legendary at 2.
QV_ENUM(PassRarity, Rare, Epic, Legendary);

struct HeroOffer {
    std::string heroId = {};
    std::string displayName = {};
    PassRarity rarity = PassRarity::Epic;
    Sprite art = {};
    std::string shardsLabel = "10 SHARDS";
    std::string tiersLabel = "TIERS 10 + 20";
    QV_RECORD(heroId, displayName, rarity, art, shardsLabel, tiersLabel)
};

struct StatEntry {
    Sprite icon;
    std::string value;
    std::string caption;
    QV_RECORD(icon, value, caption)
};

// Shows one StatEntry: Setup takes the entry, whose three fields match the three widgets here.
class StatCardView : public Component {
public:
    Ref<Image> statIcon;
    Widget statValue, statCaption;
    QV_RECORD(statIcon, statValue, statCaption)

    void Setup(const StatEntry& entry);
};

class PremiumBattlePassController : public Component {
public:
    Widget daysLeftLabel, rarityLabel, heroName, unlockLabel, shardsLabel, tiersLabel, xpValue, xpTotal, purchaseLabel;
    Ref<Image> cardFrame, cardGlow, rarityBadge, heroArt, cardFootGem, xpBarFill;
    Widget statRow, purchaseButton;
    int daysLeft = 18;
    HeroOffer offer;
    // These four are indexed by rarity.
    std::vector<Sprite> cardFrames, rarityBadges;
    std::vector<Color> rarityTints;
    // Follows the order of PassRarity, so the default offer, an Epic one, takes entry 1, "EPIC
    // HERO". A new rarity needs an entry here and in the three lists above.
    std::vector<std::string> rarityNames = {"RARE HERO", "EPIC HERO", "LEGENDARY HERO"};
    int xp = 45;
    // Both numbers are ints, so a share of them needs a cast to float first: 45 / 3000 is 0 in
    // integer division but 0.015 as a fraction.
    int xpMax = 3000;
    float xpAnimSeconds = 0.7f;
    std::string statCardPrefab;
    std::vector<StatEntry> stats;
    Sprite purchaseBgGold, purchaseBgOwned;
    Color labelGold{0.24f, 0.15f, 0.02f, 1};
    Color labelOwned{0.81f, 0.9f, 0.78f, 1};
    std::string fallbackPrice = "$4.99";
    bool owned = false;
    QV_RECORD(daysLeftLabel, rarityLabel, heroName, unlockLabel, shardsLabel, tiersLabel, xpValue, xpTotal,
              purchaseLabel, cardFrame, cardGlow, rarityBadge, heroArt, cardFootGem, xpBarFill, statRow, purchaseButton,
              daysLeft, offer, cardFrames, rarityBadges, rarityTints, rarityNames, xp, xpMax, xpAnimSeconds,
              statCardPrefab, stats, purchaseBgGold, purchaseBgOwned, labelGold, labelOwned, fallbackPrice, owned)

    void Open() { Widget(this).Active(true); }
    // Hides the widget without destroying it, so xp, offer and owned are kept for the next Open.
    void Close() { Widget(this).Hidden(); }
    void SetHero(const HeroOffer& hero);
    void SetXp(int value, bool animate);
    void SetOwned(bool isOwned);
    void SetLocalizedPrice(std::string price);
    void OnPurchase();
    QV_ACTIONS(Close, OnPurchase)

private:
    void OnFirstFrame() override;

    // Private and absent from QV_RECORD, unlike fallbackPrice, so it starts empty in a new
    // component.
    std::string _localizedPrice;
};

}  // namespace qv::prototype
