/*
 * Handles a pending back key by closing what is on top or, failing that, loading the scene that
 * lies behind the current one. Update asks GoBack each frame, and GoBack tries the chat, then the
 * topmost closable thing, then the battle's own answer, and last the route table. The battle
 * screen registers its answer through SetBattleBack, and that answer counts only while its owner
 * is alive.
 */
#include "app/global_escape_handler.h"

#include "app/audio_manager.h"
#include "app/scene_loader.h"
#include "base/collections.h"
#include "base/strings.h"
#include "campaign/campaign_context.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/component_type.h"
#include "events/boss/boss_context.h"
#include "guild/ui/chat_controller.h"
#include "raid/raid_manager.h"
#include "tutorial/tutorial_state.h"
#include "ui/common/back_key.h"

namespace qv {

QV_COMPONENT(GlobalEscapeHandler);

namespace {

struct BackRoute {
    const char* scene;
    const char* target;
};

// These are the default targets. Stage select goes to the game modes only if CampaignContext names
// no other return scene; a scene that is not listed has no target.
constexpr BackRoute kBackRoutes[] = {
    {SceneLoader::SCENE_GAMEMODES, SceneLoader::SCENE_MAINMENU},
    {SceneLoader::SCENE_FACTIONS, SceneLoader::SCENE_GAMEMODES},
    {SceneLoader::SCENE_CAMPAIGN, SceneLoader::SCENE_GAMEMODES},
    {SceneLoader::SCENE_SUMMON, SceneLoader::SCENE_GAMEMODES},
    {SceneLoader::SCENE_STAGESELECT, SceneLoader::SCENE_GAMEMODES},
    {SceneLoader::SCENE_BATTLE, SceneLoader::SCENE_STAGESELECT},
    {SceneLoader::SCENE_BOSSSTAGESELECT, SceneLoader::SCENE_BOSSES},
    {SceneLoader::SCENE_BOSSES, SceneLoader::SCENE_MAINMENU},
    {"Guild", SceneLoader::SCENE_MAINMENU},
};

struct BattleBack {
    Owner owner;
    std::function<BackKey::Taken()> back;
};

BattleBack& CurrentBattleBack() {
    static BattleBack battleBack;
    return battleBack;
}

BackKey::Taken AskTheBattle() {
    const BattleBack& battle = CurrentBattleBack();
    // The owner is checked before the callback is touched, since the callback may refer to a
    // battle screen that is gone.
    if (!battle.owner.IsAlive() || !battle.back) return BackKey::Taken::No;
    // A copy, since the answer may load another scene.
    const std::function<BackKey::Taken()> back = battle.back;
    return back();
}

// Empty for a scene that handles the key itself, or ignores it.
std::string BackTargetOf(const std::string& scene) {
    const std::string& returnScene = CampaignContext::StageSelectReturnSceneName();
    if (scene == SceneLoader::SCENE_STAGESELECT && !IsBlank(returnScene)) return returnScene;
    const BackRoute* route = FindBy(kBackRoutes, &BackRoute::scene, scene);
    return route ? route->target : "";
}

// True when the key did something that deserves its click.
bool GoBack() {
    if (ChatController::IsOpen()) {
        ChatController::Close();
        return true;
    }
    switch (BackKey::CloseTopmost()) {
        case BackKey::Taken::Closed: return true;
        // Held uses the key up here and returns false, so Update plays no click and the key does
        // not reach the scene below.
        case BackKey::Taken::Held: BackKey::Consume(); return false;
        case BackKey::Taken::No: break;
    }
    const std::string scene = Scenes::ActiveName();
    if (scene == SceneLoader::SCENE_BATTLE) {
        switch (AskTheBattle()) {
            case BackKey::Taken::Closed: return true;
            case BackKey::Taken::Held: BackKey::Consume(); return false;
            case BackKey::Taken::No: break;
        }
        // The tutorial is asked before the raid, so a blocked first battle neither retreats nor
        // changes scene.
        if (TutorialState::TryBlockFirstBattleNavigation(SceneLoader::SCENE_STAGESELECT, "global_back")) return false;
        // When this returns true the raid has taken care of the way back, and the table's stage
        // select target must not be loaded over it.
        if (RaidManager::FinalizeOrStageZeroAndReturnToLobby("raid_escape_retreat")) return true;
    }
    const std::string target = BackTargetOf(scene);
    // The key is left unconsumed, so the scene's own code can still find it pending.
    if (target.empty()) return false;
    if (scene == SceneLoader::SCENE_BOSSSTAGESELECT) BossContext::Clear();
    Scenes::Load(target);
    return true;
}

}  // namespace

void GlobalEscapeHandler::SetBattleBack(Owner owner, std::function<BackKey::Taken()> back) {
    CurrentBattleBack() = {std::move(owner), std::move(back)};
}

void GlobalEscapeHandler::Update() {
    // Only a true result consumes the key and clicks at this point; the Held answers have consumed
    // it already.
    if (!BackKey::Pending() || !GoBack()) return;
    BackKey::Consume();
    AudioManager::PlayButtonClick();
}

}  // namespace qv
