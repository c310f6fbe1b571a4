#include "app/scene_loader.h"
#include "arena/arena_attempt_refill_button.h"
#include "arena/ladder_manager.h"
#include "arena/main_menu_ranking_panel.h"
#include "arena/ranking_stats_manager.h"

namespace qv {

void RankingStatsManager::RecordBattleFinished(bool, const std::string&, int, const BossDefinition*, int) {}
void RankingStatsManager::RecordCampaignSweep(PlayerProfile&, const StageData*, int, int, int) {}

void RankingStatsManager::RecordBossSweep(PlayerProfile&, const BossDefinition&, int, int) {}

void ArenaAttemptRefillButton::Bind(const Ref<Button>&) {}

bool LadderManager::HasAuthoritativeArenaState() { return false; }
Task<bool> LadderManager::RefreshArenaState(bool) { return FromResult(false); }

Event<>& LadderManager::ArenaStateChanged() {
    static Event<> event;
    return event;
}

void MainMenuRankingPanel::Show() { SceneLoader::ShowUnavailable(); }

}  // namespace qv
