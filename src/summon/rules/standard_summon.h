// The standard gem summon's odds, as its drop-rates disclosure states them: ten heroes in four rarities, a shard amount
// rolled apart, soft pity from pull 40 and a Legendary at pull 60. The device and the service both roll by this table,
// so what a player is told is what is rolled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/enums.h"

namespace qv {
struct HeroData;
struct PlayerProfile;
struct SummonReward;
}  // namespace qv

namespace qv::StandardSummon {

inline constexpr std::string_view StandardBannerId = "standard";
inline constexpr int SOFT_PITY_START = 40;
inline constexpr int HARD_PITY_PULL = 60;

struct Odds {
    const char* heroId;
    Rarity rarity;
    float basePercent;
};
const std::vector<Odds>& Table();
// False while the hero table lacks one of the ten: the disclosure could not be kept, so nothing is rolled.
bool IsComplete();

// `pull` is this pull's number since the last Legendary.
float LegendaryChance(int pull);
const HeroData* DrawHero(int pull);
int RollShardCount();

std::string DisclosureText();

// One pull on a profile: pity advanced, shards added and a hero unlocked from them, as the device's summon does.
SummonReward PullFor(PlayerProfile& profile);

}  // namespace qv::StandardSummon
