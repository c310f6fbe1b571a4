// The gem summon of the offline game: the price is taken first, then each pull gives a random hero's shards.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/enums.h"

namespace qv {

struct HeroData;
struct PlayerProfile;

namespace SummonManager {

inline constexpr int SUMMON_COST_GEMS = 50;
inline constexpr int SUMMON_COST_GEMS_X10 = 450;
inline constexpr int SOFT_PITY_START = 40;
inline constexpr int HARD_PITY_PULL = 60;
inline constexpr float SOFT_PITY_PER_PULL_BOOST = 0.05f;

struct SummonResultRow {
    std::string heroName;
    std::string heroPortrait;
    Rarity heroRarity = Rarity::Common;
    int shardCount = 0;
    bool isNewUnlock = false;
};

bool CanAffordSingle(const PlayerProfile& profile);
bool CanAffordX10(const PlayerProfile& profile);
bool TrySpendForSingle(PlayerProfile& profile);
bool TrySpendForX10(PlayerProfile& profile);

// For the current player; nothing when there is none, or no hero to draw.
std::optional<SummonResultRow> Pull();
std::vector<SummonResultRow> PullX10();
bool IsGenericSummonCandidate(const HeroData& hero);

}  // namespace SummonManager
}  // namespace qv
