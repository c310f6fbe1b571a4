/*
 * Runs the boot from its first status line to the scene it ends in, with the offline game, with a
 * scripted server that hangs, fails or refuses, and through account deletion. BootTest puts empty
 * scenes at the destinations, and OnlineBoot installs its server before Boot is called. Where a
 * player lands depends on the profile: the first battle, the map or the main menu. Tests that need
 * a second start use Launch twice on the same stored data.
 */
#include <gmock/gmock.h>

#include "app/account_reset.h"
#include "app/audio_manager.h"
#include "app/boot/boot_result.h"
#include "app/boot/boot_watchdog.h"
#include "app/connectivity_monitor.h"
#include "app/game_services.h"
#include "app/scene_fader.h"
#include "app/scene_loader.h"
#include "backend/offline/arena/local_ladder_sim.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/account_records.h"
#include "core/records/title_config.h"
#include "engine/audio/audio.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "platform/prefs.h"
#include "platform/service_client.h"
#include "support/builders.h"
#include "support/game_test.h"
#include "support/scripted_server.h"
#include "support/tracked_events.h"
#include "ui/common/localization_manager.h"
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

    // Holds for a player who has not won the first battle yet; others are sent elsewhere and the
    // wait would fail.
    void BootToFirstBattle() {
        Boot();
        game.UntilScene("Battle");
    }
};

// Its player has finished the tutorial and cleared two stages, so a boot that succeeds ends in
// MainMenu. Tests that want a new player replace the profile before Boot.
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
            EXPECT_TRUE(Sees("v" QV_VERSION));
            game.UntilScene("Battle");
            EXPECT_NE(CampaignContext::SelectedStage(), nullptr);
            // The first run leaves its values in the stored prefs for the second to compare with.
            // They are saved explicitly, as the run ends in a kill.
            Prefs::SetString("first_player", GameServices::Player()->playerId);
            Prefs::SetString("first_gear", ToJsonText(GameServices::Player()->ownedGear));
            Prefs::Save();
        },
        Ending::Kill);
    Launch([&] {
        BootToFirstBattle();
        EXPECT_EQ(GameServices::Player()->playerId, Prefs::GetString("first_player"));
        ASSERT_EQ(GameServices::Player()->ownedHeroes.size(), 1u);
        EXPECT_EQ(GameServices::Player()->ownedHeroes[0].heroId, "Archer_01");
        EXPECT_FALSE(GameServices::Player()->ownedGear.empty());
        EXPECT_EQ(ToJsonText(GameServices::Player()->ownedGear), Prefs::GetString("first_gear"));
    });
}

TEST_F(BootTest, TheDriverSetsAndSavesAProfileField) {
    Launch(
        [&] {
            BootToFirstBattle();
            // The run is killed right after the command, so the second run finds the gold only if
            // the command saved it.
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
    // The volume is changed both in the store and in the running manager, since the wipe has to
    // reset the two of them. The defeat sound at the end checks that it is back at 1.
    Prefs::SetFloat("sfx_volume", 0.1f);
    AudioManager::SetSfxVolume(0.1f);
    // Beating ai_000 takes the player to rank 1, so the last place checked after the wipe can only
    // come from a reset ladder.
    ASSERT_EQ(LocalLadderSim::ResolveAttack("ticket", "ai_000", true, "swap_v1", nullptr).newRank, 1);
    EXPECT_TRUE(test::Await(AccountReset::WipeAndRestartAsync()));
    // Battle is still the active scene here. Waiting for Boot first keeps the next wait from being
    // met by the old battle.
    game.UntilScene("Boot");
    game.UntilScene("Battle");
    EXPECT_NE(GameServices::Player()->playerId, oldId);
    EXPECT_EQ(LocalLadderSim::GetYourRank(nullptr), LocalLadderSim::LADDER_SIZE);
    for (const std::string& key : Prefs::Keys()) {
        // Key and value are searched together, because the old id may be part of a key's name as
        // well as of what it holds.
        EXPECT_EQ((key + Prefs::GetString(key)).find(oldId), std::string::npos) << key;
    }

    float volume = 0;
    // Subscribes after the restart and for as long as the new services live.
    Audio::OnPlayed().Subscribe(*GameServices::Instance(), [&](const Audio::Played& sound) { volume = sound.volume; });
    AudioManager::PlayDefeat();
    EXPECT_EQ(volume, 1);
}

TEST_F(BootTest, TheStatusLinesComeInOrder) {
    std::vector<std::string> lines;
    // Every status is noted, so a line that is repeated, missing or out of order fails the
    // comparison. The progress number is ignored.
    const auto note = [&](const std::string& line, float) { lines.push_back(line); };
    EXPECT_TRUE(test::Await(GameServices::EnsureInstance("GameServices").InitializeAsync(note)).isNewPlayer);
    EXPECT_EQ(lines, (std::vector<std::string>{"Connecting to server...", "Signing in...", "Fetching configuration...",
                                               "Loading player data...", "Loading heroes...", "Ready!"}));
}

TEST_F(BootTest, APlayerWhoWonTheFirstBattleComesBackToTheMap) {
    Launch([&] {
        BootToFirstBattle();
        // A verified clear of 1-1 is what sends the next start to the map instead of the first
        // battle.
        GameServices::Player()->ApplyVerifiedStageProgress("1-1", 3);
    });
    Launch([&] {
        Boot();
        game.UntilScene("StageSelect");
        EXPECT_EQ(CampaignContext::SelectedChapter()->chapterNumber, 1);
        EXPECT_FALSE(GameServices::Instance()->IsAcquisitionCriticalWorkPending());
    });
}

TEST_F(BootTest, TheWatchdogOffersRetryAfterTheLastLongPhase) {
    test::TrackedEvents events;
    // An empty Boot scene never gets any further, so the watchdog alone decides what happens.
    Scenes::Register("Boot", [] {});
    Boot();
    // The offer comes between 44 and 46 seconds after the start.
    test::StepSeconds(44);
    EXPECT_FALSE(game.Sees("RETRY"));
    test::StepSeconds(2);
    EXPECT_TRUE(Sees("This is taking longer than usual."));
    Shot("boot_watchdog_retry");
    // The deferral takes the offer away and gives the phase 10 more seconds; the button is back
    // within 2 seconds after that.
    BootWatchdog::DeferRetryForPhase(10'000);
    test::StepSeconds(10);
    EXPECT_FALSE(game.Sees("RETRY"));

    game.UntilText("RETRY", 2);
    // The retry loads Boot again under the same name, so the scene's id is what shows that it is a
    // new one.
    const int stalledScene = Scenes::Active().id;
    game.Run("tap RETRY \n wait 0.1");
    EXPECT_NE(Scenes::Active().id, stalledScene);
    EXPECT_TRUE(game.Texts().empty());
    // The button was shown twice, but the stall is reported once for this boot.
    EXPECT_EQ(events.Count("boot_watchdog_stalled"), 1);
    EXPECT_EQ(events.Count("boot_watchdog_retry"), 1);
}

TEST_F(BootTest, AnUnreadableProfileAndAFullDiskAreToldToThePlayer) {
    Launch(
        [&] {
            BootToFirstBattle();
            // Leaves a profile that breaks off in the middle of its JSON. The next start must
            // still reach the battle and tell the player about it.
            Prefs::SetString("player_profile_v1", "{\"gold\":");
            Prefs::Save();
        },
        Ending::Kill);
    Launch([&] {
        BootToFirstBattle();
        game.UntilText("could not be read");
        Prefs::SimulateFullDisk(true);
        // Changes the profile so that the save has something new to write, and the save must then
        // report its failure both to the caller and on screen.
        ++GameServices::Player()->gold;
        EXPECT_FALSE(test::Await(GameServices::SavePlayer()));
        game.UntilText("could not be saved");
        // The disk is freed before the run ends, so that the failure does not reach into its
        // shutdown.
        Prefs::SimulateFullDisk(false);
    });
}

using AccountJourney = test::GameTest;

TEST_F(AccountJourney, DeletingFromTheSettingsStartsTheGameAnew) {
    Boot();
    game.UntilScene("Battle");
    const std::string oldId = GameServices::Player()->playerId;
    // The tutorial and gold values are set so that a reset can be seen: all three differ from a
    // new player's. The script waits for Boot before Battle, which proves the restart.
    game.Run(R"(set tutorialStep 100
                set tutorialComplete true
                set gold 4321
                load MainMenu
                wait 1
                tap @SettingsButton
                wait 1
                tap @Button_DeleteAccount
                wait 1
                tap Delete
                until-scene Boot 2
                until-scene Battle 5
                wait 2)");
    EXPECT_NE(GameServices::Player()->playerId, oldId);
    EXPECT_EQ(GameServices::Player()->gold, 0);
    EXPECT_FALSE(GameServices::Player()->tutorialComplete);
}

TEST_F(AccountJourney, TheSharedDialogsWorkInDanish) {
    LocalizationManager::SetLanguage(AppLanguage::Danish);
    Boot();
    game.Run(R"(until-scene Battle 30
                set tutorialStep 100
                set tutorialComplete true
                load MainMenu
                wait 1
                tap @SettingsButton
                wait 1
                tap @Button_DeleteAccount
                wait 1)");
    Shot("danish_confirmation");
    // The driver marks text that does not fit, so this checks the layout of the translated dialog
    // as well as its words.
    EXPECT_THAT(game.Run("texts"), testing::Not(testing::HasSubstr("(cut off)")));
    game.Run("tap Annuller \n wait 0.5");
    // The button is found by its key, so the tap follows the language.
    game.Tap(LocalizationManager::Get("settings.change_name"));
    game.Wait(0.5);
    game.Type("_2");
    Shot("danish_name_entry");
    game.Run("tap Save \n until-text Welcome, 1 \n wait 0.5");
    Shot("danish_toast");
    EXPECT_TRUE(GameServices::Player()->displayName.ends_with("_2"));
}

TEST_F(OnlineBoot, AHangingBackendShowsTheCardThenPausesAndRetryRecovers) {
    auto& login = server->On(&IBackendService::LoginAsGuest);
    login.Hang();
    Boot();
    // A sign-in that never answers first brings up the card, within 14.5 seconds, and later the
    // paused popup, which takes the card's place.
    test::StepSeconds(14.5);
    EXPECT_TRUE(Sees("Still loading…"));
    Shot("boot_watchdog");
    game.UntilText("STARTUP PAUSED");
    test::StepSeconds(1);
    EXPECT_FALSE(Sees("Still loading…"));
    Shot("boot_paused");

    // The answer is in place before the tap, since the retry signs in at once.
    login.AnswerOnce({.success = true, .playerId = server->playerId});
    game.Tap("RETRY");
    game.UntilScene("MainMenu");
    EXPECT_EQ(events.Last("boot_flow_outcome")["outcome"], "success");
}

// The service down from the start: the lost connection, found by the failing sign-in, never takes the paused start's
// popup over, and its retry says that it tries and that it failed.
TEST_F(OnlineBoot, ARetryOfAPausedStartSaysThatItTriesAndThatTheServersAreStillOutOfReach) {
    GameServices::Instance()->backendType = BackendType::PlayFab;
    auto& login = server->On(&IBackendService::LoginAsGuest);
    // Raises the connection error before the sign-in returns its failure, so the connection is
    // already known to be lost when the start pauses. That is the case in which two popups could
    // compete.
    login.AnswerWith([] {
        ServiceClient::ErrorReceived().Raise(ServiceError{.error = ServiceErrorCode::ConnectionError});
        return AuthResult{.errorMessage = "Cannot reach the server"};
    });
    Boot();
    game.UntilText("STARTUP PAUSED");
    ASSERT_TRUE(ConnectivityMonitor::IsOffline()) << "the sign-in found the connection lost";
    EXPECT_FALSE(Sees("Connection lost"));
    // The second round shows that a failed retry leaves the popup ready for another.
    for (int retry = 1; retry <= 2; ++retry) {
        SCOPED_TRACE(retry);
        game.Tap("RETRY");
        EXPECT_TRUE(Sees("Trying to reach the game servers..."));
        EXPECT_TRUE(Sees("CHECKING..."));
        // The scripted sign-in fails at once, so after half a second the check would be gone if it
        // were not held on screen.
        game.Wait(0.5);
        EXPECT_TRUE(Sees("STARTUP PAUSED"));
        EXPECT_FALSE(Sees("Connection lost"));
        EXPECT_TRUE(Sees("CHECKING...")) << "the check stays on screen long enough to be read";
        game.UntilText("The game servers are still out of reach.", 2);
        EXPECT_TRUE(Sees("STARTUP PAUSED"));
        // The popup asks once what to do: the failed retry's line says only what it found.
        const std::string said = Scenes::Find("Popup_NetworkError/Popup/Text")->GetComponent<Text>()->GetText();
        // First and last position are the same when the phrase occurs no more than once.
        EXPECT_EQ(said.find("then tap"), said.rfind("then tap")) << said;
    }
    Shot("boot_retry_still_out");

    login.Answer({.success = true, .playerId = server->playerId});
    game.Tap("RETRY");
    game.UntilScene("MainMenu");
    EXPECT_FALSE(SystemPopupController::IsNetworkVisible());
}

// The servers back after "Connection lost", a retry that reaches them and fails on the game's data says what failed and
// what to do about it, never that the servers are still out of reach; one that meets the network again still does.
TEST_F(OnlineBoot, ARetryThatReachesTheServersAndFailsOnTheDataSaysWhatFailed) {
    constexpr const char* kStillOut = "The game servers are still out of reach.";
    GameServices::Instance()->backendType = BackendType::PlayFab;
    auto& login = server->On(&IBackendService::LoginAsGuest);
    // Lets a sign-in fail the way a lost network does, with the error raised first; the next
    // lambda signs in normally. The test switches between the two to decide how far a retry gets.
    const auto unreachable = [] {
        ServiceClient::ErrorReceived().Raise(ServiceError{.error = ServiceErrorCode::ConnectionError});
        return AuthResult{.errorMessage = "Cannot reach the server"};
    };
    const auto reached = [&] { return AuthResult{.success = true, .playerId = server->playerId}; };
    // One failure behind a working connection: how to cause it for a single attempt, the line that
    // names it and the advice below that line.
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* says;
        const char* body;
    };
    // The refused sign-in also checks how the server's own words are shown: its tags appear as
    // plain text, and a full stop is added at the end.
    const Case cases[] = {
        {"refused profile", [&] { server->On(&IBackendService::LoadPlayerProfile).AnswerOnce(nullptr); },
         "Could not load player data.", "Required player data or game content could not be loaded."},
        {"unreadable title data", [&] { server->On(&IBackendService::FetchTitleConfig).AnswerOnce(std::nullopt); },
         "Could not fetch configuration.", "The game could not finish starting."},
        {"refused sign-in", [&] { login.AnswerOnce({.errorMessage = "This account is <b>suspended</b>"}); },
         "This account is <b>suspended</b>.", "The game could not finish starting."},
    };
    login.AnswerWith(unreachable);
    Boot();
    game.UntilText("STARTUP PAUSED");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The working sign-in is set first and the failure second, because the refused sign-in is
        // a single answer on this same call.
        login.AnswerWith(reached);
        c.fail();
        game.Tap("RETRY");
        game.UntilText(c.says, 3);
        EXPECT_TRUE(Sees(c.body));
        EXPECT_FALSE(Sees(kStillOut));
        EXPECT_TRUE(Sees("STARTUP PAUSED"));
        Shot(fmt::format("boot_retry_failed_on_{}", c.name));

        // Now the network fails again. The popup must go back to its message about the servers and
        // drop the line from the failure before.
        login.AnswerWith(unreachable);
        game.Tap("RETRY");
        game.UntilText(kStillOut, 3);
        EXPECT_FALSE(Sees(c.says));
    }
    login.AnswerWith(reached);
    game.Tap("RETRY");
    game.UntilScene("MainMenu");
}

TEST_F(OnlineBoot, TheBootAfterAnAccountChangeIsWatchedToo) {
    Boot();
    game.UntilScene("MainMenu");
    game.Wait(1);
    // The sign-in hangs only after the first boot has finished, so the card below belongs to the
    // restart.
    server->On(&IBackendService::LoginAsGuest).Hang();
    GameServices::Instance()->RestartForAccountChange();
    test::StepSeconds(14.5);
    EXPECT_TRUE(Sees("Still loading…"));
}

TEST_F(OnlineBoot, AStarterThatIsNeverRegisteredPausesTheBoot) {
    // This profile has no hero, so the boot has to register a starter and waits for that answer.
    server->profile = test::MakeProfile();
    server->On(&IBackendService::RegisterStarterHero).Hang();
    Boot();
    game.UntilText("Preparing your first hero...");
    // The step is given about 20 seconds: no pause after 19, and one within the next 2.
    test::StepSeconds(19);
    EXPECT_FALSE(game.Sees("STARTUP PAUSED"));
    game.UntilText("STARTUP PAUSED", 2);
}

TEST_F(OnlineBoot, AScreenThatIsFadingOutTakesNoTaps) {
    Boot();
    game.UntilScene("MainMenu");
    int taps = 0;
    const Widget screen = Widget::Overlay("Screen", 0);
    // The button fills the whole screen, so a tap at 100,100 hits it wherever the layout puts
    // things. The first tap shows that it works; the second comes while the fade is running and
    // must not be counted.
    screen.Add("Button").Stretch().Image(kWhite).Button(screen.AsOwner(), [&] { ++taps; });
    game.Tap("100,100");
    SceneLoader::GoToStageSelect();
    game.Tap("100,100");
    EXPECT_EQ(taps, 1);
}

TEST_F(OnlineBoot, AProfileThatCannotLoadSaysSo) {
    // The call throws instead of returning an empty profile, and the player still gets the message
    // about missing data.
    server->On(&IBackendService::LoadPlayerProfile).Throw();
    Boot();
    game.UntilText("Required player data or game content could not be loaded.");
}

TEST_F(OnlineBoot, UnfinishedServerWorkAndAnOldVersionBothStopBeforeTheProfile) {
    // Success with the other fields left at their defaults is not a finished recovery, so the
    // start pauses.
    server->economyRecovery.Answer({.success = true});
    Boot();
    game.UntilText("STARTUP PAUSED");
    // The retry now meets a config that requires a newer version than this build, and shows the
    // required update. The profile has not been asked for in either attempt.
    server->On(&IBackendService::FetchTitleConfig).Answer(TitleConfig{.minRequiredVersion = "2.0"});
    test::StepSeconds(1);
    game.Tap("RETRY");
    EXPECT_TRUE(test::StepUntil(SystemPopupController::IsRequiredUpdateVisible));
    EXPECT_EQ(server->On(&IBackendService::LoadPlayerProfile).Calls(), 0);
}

TEST_F(OnlineBoot, ANewAccountGetsItsStarterFromTheTrustedRosterAndWaitsWithTheRest) {
    server->profile = test::MakeProfile();
    server->On(&IBackendService::LoginAsGuest).Answer({.success = true, .isNewPlayer = true});
    // The profile itself has no hero. The starter comes from this snapshot, and reaching the
    // battle shows that it was taken.
    auto roster = std::make_shared<TrustedProfileSnapshot>();
    roster->success = true;
    roster->ownedHeroes = test::MakeProfile({"Archer_01"})->ownedHeroes;
    server->snapshots.Answer(roster);
    BootToFirstBattle();
    // Time alone does not release the remaining work: after 20 seconds in the first battle the
    // recovery has still not been called.
    test::StepSeconds(20);
    EXPECT_TRUE(GameServices::Instance()->IsAcquisitionCriticalWorkPending());
    EXPECT_EQ(server->economyRecovery.Calls(), 0);

    // A verified win followed by leaving the battle releases it. The recovery then runs once and
    // one name is claimed.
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
    // An unknown scene is handled in two places: the loader tells the player, while the fader,
    // when asked directly, logs an error that the test has to expect.
    SceneLoader::Load("Nowhere");
    game.UntilText("This is not in the game yet.");
    SceneFader::Instance()->FadeAndLoadScene("Nowhere");
    test::StepSeconds(1);
    test::ExpectError("[SceneFader] Could not load Nowhere");

    SceneLoader::GoToStageSelect();
    // Asked for while the first change is still under way, the battle is ignored, and the first
    // scene in the list below is StageSelect.
    SceneLoader::GoToBattle();
    EXPECT_TRUE(test::StepUntil([] { return !SceneLoader::IsLoading(); }));
    // Each round checks the scene and then goes back from it: from the map to the game modes, from
    // there to the main menu. MainMenu is listed twice because going back from it stays there.
    for (const char* scene : {"StageSelect", "QV_GameModes_Pro", "MainMenu", "MainMenu"}) {
        EXPECT_EQ(Scenes::ActiveName(), scene);
        game.Run("back \n wait 0.1");
    }
}

}  // namespace
}  // namespace qv
