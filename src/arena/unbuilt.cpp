#include "arena/pvp_context.h"
#include "arena/ranking_stats_manager.h"

namespace qv {

void RankingStatsManager::RecordCampaignSweep(PlayerProfile&, const StageData*, int, int, int) {}

[[gnu::weak]] bool PvPContext::IsActiveMatch() { return false; }
[[gnu::weak]] void PvPContext::Clear() {}

}  // namespace qv
