// The two lifetime rankings, monster kills and boss kill points, counted from the battles and sweeps that the service
// settles, with the same rules as the offline game, and kept on the boards "MonsterKillsTotal" and "BossKillPoints".
#pragma once

namespace qv {
struct VictoryStage;
}

namespace qv::service {

struct FunctionCall;

inline constexpr const char* kMonsterKillsStatistic = "MonsterKillsTotal";
inline constexpr const char* kBossKillPointsStatistic = "BossKillPoints";

// `battles` won battles of that stage.
void CountRankingVictories(FunctionCall& call, const VictoryStage& stage, int battles);

}  // namespace qv::service
