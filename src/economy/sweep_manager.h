// A sweep replays a three-star stage several times for its rewards, without a battle.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace qv {

struct PlayerProfile;
struct ServerSweepResult;
struct StageData;

namespace SweepManager {

struct SweepResult {
    int battlesRun = 0;
    int totalGold = 0;
    int64_t totalXp = 0;
    int commonTomesEarned = 0;
    int rareTomesEarned = 0;
    int commonGearEarned = 0;
    int uncommonGearEarned = 0;
    int rareGearEarned = 0;
    int epicGearEarned = 0;
    std::map<std::string, int> shardsEarned;     // by hero
    std::map<std::string, int> materialsEarned;  // by item key
    int energySpent = 0;
    int factionOrdersSpent = 0;
    int factionTokensEarned = 0;
    std::string factionTokenItemTypeName;
    int factionWinsTowardNext = 0;
    int factionWinsRequired = 0;
    bool factionFirstVictoryTokenAwarded = false;
    bool factionWeeklyStage10TokenAwarded = false;
};

struct HardDailyShardReward {
    std::string heroName;
    int amount = 0;
};

bool IsFactionChapter(int chapterNum);
// Whether this is the selected chapter and it is being played on the hard tier.
bool IsHardCampaignContext(int chapterNum);
bool CanSweep(int chapterNum, int stageNum, const PlayerProfile& profile);
int MaxAffordableCount(const PlayerProfile& profile, int chapterNum);
int MaxAffordableCount(const PlayerProfile& profile);
int EnergyCost(int count, int chapterNum);
int EnergyCost(int count);

// The sweep of the offline game: spends, grants and saves. Nothing when it is refused.
std::optional<SweepResult> Sweep(const StageData* stage, int chapterNum, int stageNum, int count,
                                 PlayerProfile& profile);
// Takes the server's profile over for the current player, and sums its answer up.
std::optional<SweepResult> ApplyServerResult(const ServerSweepResult& serverResult);

// A hard stage gives its hero's shards once a UTC day.
std::optional<HardDailyShardReward> TryGetAvailableHardDailyShardReward(int chapterNum, int stageNum,
                                                                        const PlayerProfile& profile);
void ConsumeLocalHardDailyShardReward(PlayerProfile& profile, int chapterNum, int stageNum, SweepResult& result);
// Any hero short of legendary whose shards may drop; empty when there is none.
std::string PickShardHero();

}  // namespace SweepManager
}  // namespace qv
