#include <gtest/gtest.h>

#include "app/account_reset.h"
#include "app/game_services.h"
#include "app/scene_fader.h"
#include "app/scene_loader.h"
#include "campaign/campaign_context.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/account_records.h"
#include "core/records/title_config.h"
#include "engine/scene/scenes.h"
#include "platform/prefs.h"
#include "support/builders.h"
#include "support/game_test.h"
#include "support/scripted_server.h"
#include "support/tracked_events.h"
#include "ui/common/system_popup_controller.h"

namespace qv {
namespace {

// The real boot, with empty scenes at its destinations.
class BootTest : public test::GameTest {
protected:
    void SetUp() override {
        for (const char* name : {"Battle", "StageSelect", "MainMenu", "QV_GameModes_Pro"})
            Scenes::Register(name, [] {});
    }

    void BootToFirstBattle() {
        Boot();
        game.UntilScene("Battle");
    }
};

class OnlineBoot : public BootTest {
protected:
    void SetUp() override {
        BootTest::SetUp();
        server->profile = test::MakeProfile({"Archer_01"});
        server->profile->tutorialComplete = true;
        server->profile->clearedStages = {"1-1", "1-2"};
        GameServices::EnsureInstance("GameServices").UseBackend(server);
    }

    std::shared_ptr<test::ScriptedServer> server = std::make_shared<test::ScriptedServer>();
    test::TrackedEvents events;
};

TEST_F(BootTest, AFreshFolderReachesTheFirstBattleAndASecondRunFindsTheSamePlayer) {
    Launch(
        [&] {
            Boot();
            game.UntilText("Starting up...");
            EXPECT_TRUE(Sees("v1.0.24"));
            game.UntilScene("Battle");
            EXPECT_NE(CampaignContext::SelectedStage(), nullptr);
            Prefs::SetString("first_player", GameServices::Player()->playerId);
            Prefs::Save();
        },
        Ending::Kill);
    Launch([&] {
        BootToFirstBattle();
        EXPECT_EQ(GameServices::Player()->playerId, Prefs::GetString("first_player"));
        ASSERT_EQ(GameServices::Player()->ownedHeroes.size(), 1u);
        EXPECT_EQ(GameServices::Player()->ownedHeroes[0].heroId, "Archer_01");
    });
}

TEST_F(BootTest, TheDriverSetsAndSavesAProfileField) {
    Launch(
        [&] {
            BootToFirstBattle();
            game.Run("set gold 4321");
        },
        Ending::Kill);
    Launch([&] {
        BootToFirstBattle();
        EXPECT_EQ(GameServices::Player()->gold, 4321);
    });
}

TEST_F(BootTest, DeletingTheAccountRestartsAsANewGuest) {
    BootToFirstBattle();
    const std::string oldId = GameServices::Player()->playerId;
    Prefs::SetFloat("music_volume", 0.1f);
    EXPECT_TRUE(test::Await(AccountReset::WipeAndRestartAsync()));
    game.UntilScene("Boot");
    game.UntilScene("Battle");
    EXPECT_NE(GameServices::Player()->playerId, oldId);
    EXPECT_FALSE(Prefs::HasKey("music_volume"));
}

TEST_F(BootTest, AnUnreadableProfileAndAFullDiskAreToldToThePlayer) {
    Launch(
        [&] {
            BootToFirstBattle();
            Prefs::SetString("player_profile_v1", "{\"gold\":");
            Prefs::Save();
        },
        Ending::Kill);
    Launch([&] {
        BootToFirstBattle();
        game.UntilText("could not be read");
        Prefs::SimulateFullDisk(true);
        ++GameServices::Player()->gold;
        EXPECT_FALSE(test::Await(GameServices::SavePlayer()));
        game.UntilText("could not be saved");
        Prefs::SimulateFullDisk(false);
    });
}

TEST_F(OnlineBoot, AHangingBackendShowsTheCardThenPausesAndRetryRecovers) {
    auto& login = server->On(&IBackendService::LoginAsGuest);
    login.Hang();
    Boot();
    test::StepSeconds(14.5);
    EXPECT_TRUE(Sees("Still loading…"));
    Shot("boot_watchdog");
    game.UntilText("STARTUP PAUSED");
    test::StepSeconds(1);
    EXPECT_FALSE(Sees("Still loading…"));
    Shot("boot_paused");

    login.AnswerOnce({.success = true, .playerId = server->playerId});
    game.Tap("RETRY");
    game.UntilScene("MainMenu");
    EXPECT_EQ(events.Last("boot_flow_outcome")["outcome"], "success");
}

TEST_F(OnlineBoot, AProfileThatCannotLoadSaysSo) {
    server->On(&IBackendService::LoadPlayerProfile).Throw();
    Boot();
    game.UntilText("Required player data or game content could not be loaded.");
}

TEST_F(OnlineBoot, UnfinishedServerWorkAndAnOldVersionBothStopBeforeTheProfile) {
    server->economyRecovery.Answer({.success = true});
    Boot();
    game.UntilText("STARTUP PAUSED");
    server->On(&IBackendService::FetchTitleConfig).Answer(TitleConfig{.minRequiredVersion = "2.0"});
    test::StepSeconds(1);
    game.Tap("RETRY");
    EXPECT_TRUE(test::StepUntil(SystemPopupController::IsRequiredUpdateVisible));
    EXPECT_EQ(server->On(&IBackendService::LoadPlayerProfile).Calls(), 0);
}

TEST_F(OnlineBoot, ANewAccountGetsItsStarterFromTheTrustedRosterAndWaitsWithTheRest) {
    server->profile = test::MakeProfile();
    server->On(&IBackendService::LoginAsGuest).Answer({.success = true, .isNewPlayer = true});
    auto roster = std::make_shared<TrustedProfileSnapshot>();
    roster->success = true;
    roster->ownedHeroes = test::MakeProfile({"Archer_01"})->ownedHeroes;
    server->snapshots.Answer(roster);
    BootToFirstBattle();
    test::StepSeconds(20);
    EXPECT_TRUE(GameServices::Instance()->IsAcquisitionCriticalWorkPending());
    EXPECT_EQ(server->economyRecovery.Calls(), 0);

    server->profile->ApplyVerifiedStageProgress("1-1", 3);
    Scenes::Load("StageSelect");
    test::StepSeconds(1);
    EXPECT_EQ(events.Last("boot_destination_input_ready")["release_reason"], "verified_first_battle_exit");
    EXPECT_EQ(server->economyRecovery.Calls(), 1);
    EXPECT_EQ(server->nameClaims, 1);
}

TEST_F(OnlineBoot, NavigationFadesSurvivesAnUnknownSceneAndFollowsTheBackKey) {
    Boot();
    game.UntilScene("MainMenu");
    SceneLoader::Load("Nowhere");
    game.UntilText("This is not in the game yet.");
    SceneFader::Instance()->FadeAndLoadScene("Nowhere");
    test::StepSeconds(1);
    test::ExpectError("[SceneFader] Could not load Nowhere");

    SceneLoader::GoToStageSelect();
    SceneLoader::GoToBattle();
    EXPECT_TRUE(test::StepUntil([] { return !SceneLoader::IsLoading(); }));
    for (const char* scene : {"StageSelect", "QV_GameModes_Pro", "MainMenu", "MainMenu"}) {
        EXPECT_EQ(Scenes::ActiveName(), scene);
        game.Run("back \n wait 0.1");
    }
}

}  // namespace
}  // namespace qv
