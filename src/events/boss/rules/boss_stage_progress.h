// How far a player has come through a relic boss's stages. Stages count from 1; a boss with no stage list has one.
#pragma once

#include <string>

namespace qv {

struct BossDefinition;
struct PlayerProfile;

namespace BossStageProgress {

// "Boss_IceGolem_7", the id under which the profile records a cleared boss stage.
std::string BossStageKey(const BossDefinition& boss, int stage);
int StageCount(const BossDefinition* boss);
bool IsCleared(const BossDefinition* boss, const PlayerProfile* profile, int stage);
// Stage 1 is always open; every later one once the stage before it is cleared.
bool IsUnlocked(const BossDefinition* boss, const PlayerProfile* profile, int stage);
int ClearedStageCount(const BossDefinition* boss, const PlayerProfile* profile);
// The first stage not cleared, or the last when all are.
int FirstUnclearedStage(const BossDefinition* boss, const PlayerProfile* profile);
// The chance of the relic shard drop that the roster previews for a stage.
float BossDropChance(const BossDefinition* boss, int stage);
bool IsLocked(const BossDefinition& boss, int playerLevel);
// What a locked boss tells a player who tries it: "Reach Lv 32 to challenge Inferno Demon."
std::string LockedReason(const BossDefinition& boss);

}  // namespace BossStageProgress
}  // namespace qv
