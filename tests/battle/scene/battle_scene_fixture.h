// The real battle scene with the game's own content, for a player past the tutorial. The scenes that it leads to are
// empty stand-ins.
#pragma once

#include "backend/offline/local_mock_backend.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/fight/battle_unit.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "support/game_test.h"
#include "support/scripted_server.h"
#include "support/test_account.h"

namespace qv::test {

class BattleSceneFixture : public GameTest {
protected:
    BattleSceneFixture() {
        for (const char* scene : {"StageSelect", "BossStageSelect", "QV_Arena_Pro"}) Scenes::Register(scene, [] {});
    }

    // Diza, Dedadev and Cassian, unless the device has a saved profile.
    void SignInOffline(int level) {
        offline = std::make_shared<LocalMockBackend>();
        offline->LoginAsGuest();
        profile = offline->LoadPlayerProfile().Result();
        if (profile->ownedHeroes.empty()) GiveSquad(level);
        SignIn(offline, profile);
    }

    void SignInOnline(int level) {
        server = std::make_shared<ScriptedServer>();
        server->On(&IBackendService::BeginBattle).Answer(true);
        profile = std::make_shared<PlayerProfile>();
        profile->playerId = server->PlayerId();
        GiveSquad(level);
        SignIn(server, profile);
    }

    static void Select(const ChapterData* chapter, int stage) {
        CampaignContext::SelectChapter(chapter);
        CampaignContext::SelectStage(chapter->StageAt(stage));
    }

    void Enter(int chapter, int stage) {
        Select(ChapterData::LoadStory(chapter), stage);
        game.Load("Battle");
        game.Wait(0.2);
    }

    static BattleManager& Battle() { return *BattleManager::Instance(); }

    void WaitUntil(const std::function<bool()>& condition, double limitSeconds = 120) {
        for (double waited = 0; waited < limitSeconds && !condition(); waited += 0.05) game.Wait(0.05);
        ASSERT_TRUE(condition());
    }

    void AwaitInput() {
        WaitUntil([] { return Battle().IsPlayerInputReadyForInput(); });
        game.Wait(0.1);
    }

    // Decides one wave after another without a blow, and waits until each end has been announced.
    void EndWaves(std::initializer_list<bool> victories) {
        for (const bool victory : victories) {
            AwaitInput();
            const Lifetime listener;
            bool announced = false;
            Battle().OnBattleEnded.Subscribe(listener, [&] { announced = true; });
            Battle().ForceEndBattle(victory);
            WaitUntil([&] { return announced; });
        }
    }

    // The player leaves as the game lets them: the pause menu, opened as soon as the fight stands where `there` says,
    // GIVE UP in it, and the answer to the question that it asks. The fight is looked at every frame.
    void RetreatWhen(const std::function<bool()>& there, double limitSeconds = 600) {
        for (double waited = 0; waited < limitSeconds && !there(); waited += 1.0 / 60) game.Wait(1.0 / 60);
        ASSERT_TRUE(there()) << "the fight never stood there";
        game.Tap("@BattlePauseButton");
        game.Tap("GIVE UP");
        game.Tap("YES, GIVE UP");
    }

    void FightToTheEnd() {
        if (!Battle().autoAttack) game.Tap("AUTO");
        if (Battle().speedMultiplier == 1) game.Tap("1x");
        game.UntilText("CONTINUE", 300);
        game.Wait(1.5);
    }

    std::shared_ptr<LocalMockBackend> offline;
    std::shared_ptr<ScriptedServer> server;
    std::shared_ptr<PlayerProfile> profile;

private:
    void GiveSquad(int level) {
        for (const std::string id : {"Archer_01", "Warrior_01", "Support_01"}) {
            profile->ownedHeroes.push_back({.heroId = id, .level = level, .instanceId = id + "-owned"});
        }
        profile->tutorialComplete = true;
        profile->tutorialStep = 100;
    }
};

}  // namespace qv::test
