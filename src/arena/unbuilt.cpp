#include "arena/ranking_stats_manager.h"

namespace qv {

void RankingStatsManager::RecordCampaignSweep(PlayerProfile&, const StageData*, int, int, int) {}

}  // namespace qv
