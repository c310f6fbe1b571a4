// A sweep replays a stage that the player has cleared with three stars, several times at once, for the rewards that
// the stage would pay, without a battle. The device and the service sweep alike.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "base/date_time.h"
#include "core/records/battle_records.h"

namespace qv {

struct BossDefinition;
struct ChapterData;
struct PlayerProfile;
struct StageData;

namespace SweepRules {

inline constexpr int kRequiredStars = 3;
// The most runs of one sweep: the setup's largest choice.
inline constexpr int kMaxCount = 32;

struct SweepResult : FactionOrderResult {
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
};

// A story stage, on the normal tier or the hard one.
struct SweptStage {
    const ChapterData* chapter = nullptr;
    const StageData* stage = nullptr;
    int chapterNum = 0;
    int stageNum = 0;
    bool hard = false;
};

// What the caller's side does while a sweep spends and grants. Each has a plain default that changes only the profile.
struct SweepEffects {
    std::function<bool(int amount)> spendEnergy;  // false when there is not enough
    std::function<void(int64_t xp)> addXp;
    std::function<int(int gold)> goldBonus;
    std::function<int64_t(int64_t xp)> xpBonus;
};

// The stars that allow a sweep, on the stage's own tier; the weekly dungeon is never swept.
bool CanSweep(const SweptStage& swept, const PlayerProfile& profile);
int EnergyCostEach(const SweptStage& swept);
// Spends, rolls and grants, one run at a time while the energy lasts. Nothing when the sweep is refused.
std::optional<SweepResult> Sweep(const SweptStage& swept, int count, PlayerProfile& profile, DateTime now,
                                 const SweepEffects& effects);
// The most runs of one faction sweep: the war orders that a player can hold.
inline constexpr int kMaxFactionCount = 4;
// A faction campaign's stage, which only the service sweeps: each run spends a war order and counts as a victory
// towards the faction's tokens, and pays the stage's table. Nothing when the stars or the orders are missing.
std::optional<SweepResult> SweepFaction(const SweptStage& swept, int count, PlayerProfile& profile, DateTime now,
                                        const SweepEffects& effects);
// A relic boss's stage, which the player has cleared, and marks cleared.
std::optional<SweepResult> SweepBoss(const BossDefinition& boss, int stage, int count, PlayerProfile& profile,
                                     DateTime now, const SweepEffects& effects);

// A hard stage gives its hero's shards once a UTC day.
struct HardDailyShardReward {
    std::string heroName;
    int amount = 0;
};
std::optional<HardDailyShardReward> AvailableHardDailyShardReward(int chapterNum, int stageNum,
                                                                  const PlayerProfile& profile, DateTime now);
void ConsumeHardDailyShardReward(PlayerProfile& profile, int chapterNum, int stageNum, DateTime now,
                                 SweepResult& result);

// "Boss_IceGolem_7": the id that a boss stage goes by, in battles, sweeps, its stars and the cleared list.
std::string BossStageId(const BossDefinition& boss, int stage);

}  // namespace SweepRules
}  // namespace qv
