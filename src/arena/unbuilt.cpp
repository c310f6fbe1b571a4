#include "app/scene_loader.h"
#include "arena/arena_attempt_refill_button.h"
#include "arena/main_menu_ranking_panel.h"

namespace qv {

void ArenaAttemptRefillButton::Bind(const Ref<Button>&) {}

void MainMenuRankingPanel::Show() { SceneLoader::ShowUnavailable(); }
void MainMenuRankingPanel::ShowArenaEvent() { SceneLoader::ShowUnavailable(); }
void MainMenuRankingPanel::ShowBossEvent() { SceneLoader::ShowUnavailable(); }
void MainMenuRankingPanel::ShowRelicEvent() { SceneLoader::ShowUnavailable(); }

}  // namespace qv
