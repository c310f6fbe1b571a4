// A sweep replays a three-star stage several times for its rewards, without a battle.
#pragma once

#include <optional>
#include <string>

#include "economy/rules/sweep_rules.h"

namespace qv {

struct PlayerProfile;
struct ServerSweepResult;
struct StageData;

namespace SweepManager {

using SweepResult = SweepRules::SweepResult;

// The offline sweep spends through the energy manager, which reports and saves, levels up through the level manager,
// and adds the guild's bonuses.
SweepRules::SweepEffects DeviceEffects(PlayerProfile& profile);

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
// Any hero short of legendary whose shards may drop; empty when there is none.
std::string PickShardHero();

}  // namespace SweepManager
}  // namespace qv
