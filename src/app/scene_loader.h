// Navigation between scenes: past the tutorial's block, behind a fade. Without a loader (in a test, say) the scene is
// loaded directly.
#pragma once

#include <string>

#include "engine/scene/singleton.h"

namespace qv {

class SceneLoader : public Singleton<SceneLoader> {
public:
    static constexpr const char* SCENE_BOOT = "Boot";
    static constexpr const char* SCENE_MAINMENU = "MainMenu";
    static constexpr const char* SCENE_GAMEMODES = "QV_GameModes_Pro";
    static constexpr const char* SCENE_FACTIONS = "QV_FactionSelect_Pro";
    static constexpr const char* SCENE_CAMPAIGN = "Campaign";
    static constexpr const char* SCENE_STAGESELECT = "StageSelect";
    static constexpr const char* SCENE_HEROCOLLECTION = "HeroCollection";
    static constexpr const char* SCENE_HEROSELECT = "HeroSelect";
    static constexpr const char* SCENE_BATTLE = "Battle";
    static constexpr const char* SCENE_SUMMON = "Summon";
    static constexpr const char* SCENE_EQUIPMENT = SCENE_HEROCOLLECTION;
    static constexpr const char* SCENE_MISSIONS = "Missions";
    static constexpr const char* SCENE_BATTLEPASS = "BattlePass";
    static constexpr const char* SCENE_SHOP = "Shop";
    static constexpr const char* SCENE_UPGRADE = "Upgrade";
    static constexpr const char* SCENE_BOSSES = "Bosses";
    static constexpr const char* SCENE_BOSSSTAGESELECT = "BossStageSelect";

    static void Load(const std::string& sceneName);
    static void LoadScene(const std::string& sceneName) { Load(sceneName); }
    // Tells the player that this version does not have what they asked for. Load does so for an unknown scene.
    static void ShowUnavailable();
    static bool IsBootScene(const std::string& sceneName);
    // From an accepted Load until the new scene is there.
    static bool IsLoading();

    static void GoToMainMenu() { Load(SCENE_MAINMENU); }
    static void GoToGameModes() { Load(SCENE_GAMEMODES); }
    static void GoToCampaign() { Load(SCENE_CAMPAIGN); }
    static void GoToStageSelect() { Load(SCENE_STAGESELECT); }
    static void GoToHeroCollection() { Load(SCENE_HEROCOLLECTION); }
    static void GoToHeroSelect() { Load(SCENE_HEROSELECT); }
    static void GoToBattle() { Load(SCENE_BATTLE); }
    static void GoToEquipment() { Load(SCENE_EQUIPMENT); }
    static void GoToMissions() { Load(SCENE_MISSIONS); }
    static void GoToBattlePass() { Load(SCENE_BATTLEPASS); }
    static void GoToShop() { Load(SCENE_SHOP); }
    static void GoToUpgrade() { Load(SCENE_UPGRADE); }
    static void GoToBosses() { Load(SCENE_BOSSES); }
    static void GoToBossStageSelect() { Load(SCENE_BOSSSTAGESELECT); }
    // Opens the roulette over the current scene.
    static void GoToSummon();

private:
    void OnCreate() override;
};

}  // namespace qv
