// The words of the welcome and hero-ascension offer popup: what each choice hero does, what the buy button offers,
// and how the guaranteed contents are laid out. They depend only on what they are told.
#pragma once

#include <string>
#include <string_view>

namespace qv::OfferPopupTexts {

std::string StarText(int stars);        // "2 STARS"
std::string StarHyphenText(int stars);  // "2-STAR"
std::string ChoiceRole(std::string_view hero);
std::string ChoiceBenefit(std::string_view hero, int targetStars);

// What the buy button knows of the popup at one moment.
struct BuyState {
    bool ascension = false;
    bool legacySelector = false;
    bool claimOnly = false;
    bool expired = false;      // the welcome offer's window is over and nothing waits
    std::string selectedHero;  // empty without a selection
    bool selectable = false;   // the selected hero may be chosen
    bool shardReward = false;  // the selected hero would give shards rather than an unlock
    bool hasSelectableChoice = false;
    bool hasUnownedChoice = false;
    int targetStars = 2;
    int shardAmount = 30;
    std::string price;
};

struct BuyLabel {
    std::string text;
    bool interactable = false;
};

BuyLabel BuyButtonLabel(const BuyState& state);

// One row of tiles, narrower as there are more.
float RewardCellWidth(int entries);
// Room for the stars of the star plate, with its margins.
float StarPlateWidth(int stars);

}  // namespace qv::OfferPopupTexts
