// The offline boards of monster kills and boss kill points: forty generated players, the same on every device, and the
// player. The profile may be null.
#pragma once

#include "core/enums.h"
#include "core/records/arena_records.h"

namespace qv {

struct PlayerProfile;

class LocalRankingStats {
public:
    static constexpr const char* PrefKey = "local_ranking_stats_v1";

    static LadderPage GetPage(RankingStatKind stat, int startRank, int count, const PlayerProfile* profile);
    static bool Submit(int totalMonsterKills, int bossKillPoints, const PlayerProfile* profile);
};

}  // namespace qv
