// The reward cards that follow a spin: which cards a spin makes, the theme each hero's card is drawn in, how strongly
// each rarity is celebrated, and every text on a card.
#pragma once

#include <string>
#include <vector>

#include "base/color.h"
#include "core/enums.h"
#include "summon/roulette_manager.h"
#include "summon/rules/roulette_spin_result.h"

namespace qv::RouletteReveal {

struct ResultRevealEntry {
    RouletteManager::SpinReward reward;
    bool isFocusReward = false;
    bool isContractReward = false;
    bool isEssenceSummary = false;
    int rewardClaims = 1;
    int contractCycleNumber = 0;
};

struct RewardRevealTheme {
    Color primary, secondary, textGlow;
    std::string bannerText;
    float rayTilt = 16, sparkleSpeed = 1, pulseScale = 1, cardKick = 1, swirl = 1, portraitFloat = 8;
    bool sharp = false, soft = false;
};

// The pulls, then the focus rewards, the contract and the essence of old excess shards; empty when there is nothing
// to show. `roster` gives a focus hero's wedge.
std::vector<ResultRevealEntry> BuildEntries(const RouletteManager::SpinResult& batch,
                                            const RouletteManager::Roster& roster);

RewardRevealTheme RewardThemeFor(const HeroData* hero);
float RarityRevealPower(Rarity rarity);
float RarityTier01(Rarity rarity);
float RevealDuration(Rarity rarity, bool batchOfMany);

Color RarityColor(Rarity rarity);
Color RarityPanelColor(Rarity rarity, float alpha);
Color OrreryWedgeColor(Rarity rarity);
Color PrimaryTint(const RewardRevealTheme& theme, Rarity rarity);
Color SecondaryTint(const RewardRevealTheme& theme, Rarity rarity);

struct CardTexts {
    std::string title, badge, rarity, heroName, shards, tap;
};
CardTexts TextsFor(const ResultRevealEntry& entry, int index, int count);
std::string BuildOrrerySplitRewardText(const std::string& source, int shardsAwarded, int essenceAwarded,
                                       int nominalShards);

}  // namespace qv::RouletteReveal
