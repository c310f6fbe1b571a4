// A new player's way through the first chapter, by taps alone: the scripts beside this file, one launch each. Offline,
// and online from an empty folder against a service that the test starts, on SQLite and on PostgreSQL: both pay the
// same gold, gems, levels and stars, whatever is killed between the sittings.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "app/game_services.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/random.h"
#include "base/record.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "journeys/first_chapter_pay.h"
#include "journeys/journey_steps.h"
#include "offers/welcome_offer_popup.h"
#include "service/store/store.h"
#include "summon/roulette_controller.h"
#include "support/game_test.h"
#include "support/lesson_box_watch.h"
#include "support/postgres_cluster.h"
#include "support/service_process.h"
#include "support/squad_choice.h"
#include "support/temp_folder.h"
#include "support/test_log.h"

namespace qv {
namespace {

const DateTime kStart = *DateTime::Parse("2026-12-26T12:00:00Z");

enum class Backend { Offline, Sqlite, Postgres };

class FirstChapterJourney : public test::GameTest, public testing::WithParamInterface<Backend> {
protected:
    FirstChapterJourney() {
        if (GetParam() == Backend::Offline) return;
        if (GetParam() == Backend::Postgres) cluster = std::make_unique<test::PostgresCluster>();
        ShowTheServiceTheTime(kStart);
        // The game's virtual seconds pass many to a real one, which the per-account rate limit counts in: with it, a
        // quick run spends the account's burst by the first battle of the second sitting, and that start is refused.
        service = std::make_unique<test::ServiceProcess>(test::ServiceProcess::Options{
            serviceFolder.Path(), cluster ? cluster->Url() : "", {"--clock-file", ClockFile(), "--account-rate", "0"}});
    }

    // As `quorvane-drive --seed 1 --utc kStart` does: each script moves the clock past the one before by itself.
    // Online, as `--server` does, on the service where it listens now. All of the script, or its first lines.
    const PlayerProfile& Play(const std::string& name, int lines = std::numeric_limits<int>::max()) {
        const std::string script = Lines(name, 1, lines);
        PlayWhereTheServiceIs();
        Random::Seed(1);
        Clock::SetVirtual(kStart);
        Boot();
        game.Run(script);
        // Every lesson of the way left what it pointed at in view.
        EXPECT_THAT(lessons.Faults(), testing::IsEmpty()) << name;
        return *GameServices::Player();
    }
    // The script's lines from `first` (counted from 1) to `last`, played on in the running game.
    const PlayerProfile& PlayOn(const std::string& name, int first, int last = std::numeric_limits<int>::max()) {
        game.Run(Lines(name, first, last));
        EXPECT_THAT(lessons.Faults(), testing::IsEmpty()) << name;
        return *GameServices::Player();
    }
    static std::string Lines(const std::string& name, int first, int last) {
        std::ifstream file(fmt::format("{}/tests/journeys/{}.drive", QV_PROJECT_DIR, name));
        if (!file) throw DriverError("there is no script " + name);
        std::string script;
        int number = 0;
        for (std::string line; ++number <= last && std::getline(file, line);) {
            if (number >= first) script += line + '\n';
        }
        return script;
    }

    // The service keeps the game's virtual time, so that energy comes back on both alike; and each frame is looked at
    // for a lesson's box over its target.
    void PlayWhereTheServiceIs() {
        if (service) std::ofstream(DataPath() + "/server_address", std::ios::trunc) << service->Url() << '\n';
        Driver::ObserveFrames([this, shown = DateTime()]() mutable {
            lessons.Look();
            if (!service) return;
            const DateTime now = Clock::UtcNow();
            if (now - shown < TimeSpan::FromSeconds(1)) return;
            ShowTheServiceTheTime(now);
            shown = now;
        });
    }
    std::string ClockFile() const { return clockFolder.Path() + "/now"; }
    // Whole, so that the service never reads half a time.
    void ShowTheServiceTheTime(DateTime now) const {
        std::ofstream(ClockFile() + ".next", std::ios::trunc) << now.ToIso() << '\n';
        std::filesystem::rename(ClockFile() + ".next", ClockFile());
    }
    // Online the service goes down with the game, as a machine that loses its power would.
    void KillTheService() {
        if (!service) return;
        service->Kill();
        service->Restart();
    }

    test::LessonBoxWatch lessons;
    std::unique_ptr<test::PostgresCluster> cluster;
    TempFolder clockFolder;
    TempFolder serviceFolder;
    std::unique_ptr<test::ServiceProcess> service;
};

TEST_P(FirstChapterJourney, FromAnEmptyFolderPastTheBossWithNothingLostToRestartsOrKills) {
    Launch([&] {
        const PlayerProfile& player = Play("first_chapter");
        EXPECT_TRUE(player.tutorialComplete);
        EXPECT_EQ(Count(player.clearedStages), 4);
        EXPECT_EQ(player.playerLevel, 2);
        // Four stages and a level, less the lesson's upgrade.
        EXPECT_EQ(player.gold, 190 + 230 + 270 + 310 + 200 - 100);
        EXPECT_EQ(player.gems, 10 + 14);
        // The level filled the bar, and a star reward goes over its top.
        EXPECT_EQ(player.energy, 32 - 2 * 4 + 15);
        EXPECT_TRUE(player.OwnsHero("Dedadev"));
        EXPECT_EQ(std::ranges::count(player.ownedGear, 1, &OwnedGearData::level), 1);
    });

    const auto secondSitting = [&] {
        const PlayerProfile& player = Play("first_chapter_2");
        EXPECT_EQ(Count(player.clearedStages), 9);
        EXPECT_EQ(player.playerLevel, 4);
        EXPECT_EQ(test::HeroLevels(player), (std::vector{2, 2, 1}));
        EXPECT_EQ(player.GetItemCount("SkillTomeRare"), 1);
        EXPECT_EQ(player.energy, 0);
        EXPECT_LT(Clock::UtcNow(), kStart.AddSeconds(4200)) << "the next script would turn the clock back";
    };
    Launch(secondSitting, Ending::Kill);
    KillTheService();
    Launch([&] { Play("first_chapter_3"); }, Ending::Kill);
    KillTheService();

    Launch([&] {
        PlayWhereTheServiceIs();
        Boot();
        game.UntilScene("MainMenu");
        test::ExpectTheWholeChapterPaid(*GameServices::Player());
    });
}

using FirstChapterKills = FirstChapterJourney;

// The service goes down as the second battle starts, and the game is killed on the victory that it shows. After both
// restart the victory is settled, once.
TEST_P(FirstChapterKills, AVictoryShownWithTheServiceDownIsGrantedOnceAfterBothRestart) {
    constexpr int kThroughTheSecondStart = 40;
    constexpr int64_t kGold = 190 + 230 + 200;  // two stages and the second level
    Launch(
        [&] {
            Play("first_chapter", kThroughTheSecondStart);
            service->Kill();
            test::ExpectError("SubmitBattleResult failed: ExecuteCloudScript could not reach the service");
            game.Run("until-text CONTINUE 300 \n until-text VICTORY! 1 \n wait 2");
            Shot("online_victory_outage");
        },
        Ending::Kill);
    service->Restart();
    const auto settled = [&] {
        PlayWhereTheServiceIs();
        Boot();
        game.UntilScene("MainMenu", 30);
        game.Wait(10);
        Shot("online_victory_settled");
        const PlayerProfile& player = *GameServices::Player();
        EXPECT_EQ(player.GetStarsForStage("1-2"), 3);
        EXPECT_EQ(player.playerLevel, 2);
        EXPECT_EQ(player.gold, kGold);
        EXPECT_EQ(player.gems, 10);
    };
    Launch(settled, Ending::Kill);
    KillTheService();
    Launch(settled);
}

// The service goes down just before the sweep of the second sitting is confirmed: the player is told that the
// connection is lost, and the game is killed. After both restart the sweep has taken nothing and paid nothing, and
// the same sweep then pays once, through another kill of both.
TEST_P(FirstChapterKills, ASweepThatNeverReachedTheServicePaysNothingAndTheNextPaysOnce) {
    constexpr int kThroughTheSweepsCount = 138;
    constexpr int kSweepGold = 2'790;
    const std::string purseFile = DataPath() + "/purse-before-the-sweep";
    Launch([&] { Play("first_chapter"); });
    Launch(
        [&] {
            const PlayerProfile& player = Play("first_chapter_2", kThroughTheSweepsCount);
            std::ofstream(purseFile) << player.gold << ' ' << player.energy;
            service->Kill();
            game.Run("tap @Confirm \n wait 5");
            Shot("online_sweep_outage");
            EXPECT_TRUE(Sees("Connection lost"));
        },
        Ending::Kill);
    int64_t gold = 0;
    int energy = 0;
    std::ifstream(purseFile) >> gold >> energy;
    ASSERT_GT(energy, 0);
    service->Restart();
    Launch(
        [&] {
            PlayWhereTheServiceIs();
            Boot();
            game.UntilScene("MainMenu", 30);
            game.Wait(5);
            EXPECT_EQ(GameServices::Player()->gold, gold);
            EXPECT_EQ(GameServices::Player()->energy, energy);
            // The welcome offer presents itself to a player of this level; they pass it by.
            if (WelcomeOfferPopup::IsOpen()) game.Tap("@CancelButton");
            game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1 \n tap @EnterButton \n"
                     "until-scene StageSelect 5 \n wait 1 \n tap @Stage_4 \n until-text SIMULATION 5 \n wait 0.5 \n"
                     "tap @SweepButton \n until-text \"BATTLES TO SIMULATE\" 5 \n wait 0.5 \n drag @Handle 1200 0 \n"
                     "tap @Confirm \n until-text +2,790 10 \n wait 1");
        },
        Ending::Kill);
    KillTheService();
    Launch([&] {
        PlayWhereTheServiceIs();
        Boot();
        game.UntilScene("MainMenu", 30);
        game.Wait(10);
        Shot("online_sweep_settled");
        EXPECT_EQ(GameServices::Player()->gold, gold + kSweepGold);
        EXPECT_EQ(GameServices::Player()->energy, 0);
    });
}

// Out of energy after the second sitting, the player takes the free refill, and the game and the service are killed.
// After both restart the bar is full, the gems untouched and the free refill gone, once.
TEST_P(FirstChapterKills, TheFreeEnergyRefillIsTakenOnceThroughAKill) {
    Launch([&] { Play("first_chapter"); });
    Launch([&] { EXPECT_EQ(Play("first_chapter_2").energy, 0); });
    const auto toTheMap = [&] {
        PlayWhereTheServiceIs();
        Boot();
        game.Run("until-scene MainMenu 30 \n wait 2 \n tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1 \n"
                 "tap @EnterButton \n until-scene StageSelect 5 \n wait 1");
    };
    Launch(
        [&] {
            toTheMap();
            game.Run("tap @Stage_10 \n until-text \"OUT OF ENERGY\" 5 \n tap \"FREE ENERGY REFILL\" \n wait 0.5 \n"
                     "tap CLAIM \n wait 3");
            const PlayerProfile& player = *GameServices::Player();
            EXPECT_EQ(player.energy, player.maxEnergy);
            EXPECT_TRUE(player.tutorialEnergyRefillClaimed);
        },
        Ending::Kill);
    KillTheService();
    Launch([&] {
        toTheMap();
        Shot("online_energy_refilled");
        const PlayerProfile& player = *GameServices::Player();
        EXPECT_EQ(player.energy, player.maxEnergy);
        EXPECT_EQ(player.gems, 44);
        EXPECT_TRUE(player.tutorialEnergyRefillClaimed);
    });
}

// Giving up settles the battle with the service, so the next start is approved, and the defeat pays nothing.
TEST_P(FirstChapterKills, AGivenUpBattleLetsTheNextOneStartAndPaysNothing) {
    constexpr int kThroughTheSecondStart = 40;
    Launch([&] {
        Play("first_chapter", kThroughTheSecondStart);
        game.Run("wait 2 \n tap @BattlePauseButton \n wait 0.5 \n tap \"GIVE UP\" \n tap \"YES, GIVE UP\" \n "
                 "until-scene StageSelect 10 \n wait 2");
        EXPECT_EQ(GameServices::Player()->gold, 190);
        game.Run("tap @Stage_2 \n until-text \"SUGGESTED POWER\" 5 \n wait 0.5 \n tap @BattleButton \n"
                 "until-scene HeroSelect 5 \n wait 0.5 \n tap @BattleButton \n until-scene Battle 10 \n"
                 "until-text CONTINUE 300 \n until-text VICTORY! 1 \n wait 2");
        EXPECT_EQ(GameServices::Player()->GetStarsForStage("1-2"), 3);
        EXPECT_EQ(GameServices::Player()->gold, 190 + 230 + 200);
    });
}

// What a player holds that the game shows as gained, one line each and in one order, so that a difference reads.
// Energy is left out: it comes back with the clock.
std::string Gains(const PlayerProfile& player) {
    std::vector<std::string> lines;
    for (const OwnedHeroData& hero : player.ownedHeroes)
        lines.push_back(fmt::format("hero {} level {} stars {}", hero.heroId, hero.level, hero.stars));
    for (const HeroShardCount& shards : player.heroShards) {
        if (shards.count > 0) lines.push_back(fmt::format("shards of {}: {}", shards.heroId, shards.count));
    }
    for (const OwnedGearData& gear : player.ownedGear) {
        if (gear.level > 0) lines.push_back(fmt::format("gear {} level {}", gear.templateName, gear.level));
    }
    for (const StageStarRecord& stage : player.stageStars)
        lines.push_back(fmt::format("stage {}: {} stars", stage.stageId, stage.stars));
    for (const std::string& reward : player.claimedChapterStarRewards) lines.push_back("star reward " + reward);
    for (const MissionProgress& mission : player.missionProgress) {
        if (mission.claimed) lines.push_back("claimed " + mission.missionId);
    }
    std::ranges::sort(lines);
    lines.insert(lines.begin(), fmt::format("gold {}, gems {}, level {}, experience {}, pity {}, free spin used {}",
                                            player.gold, player.gems, player.playerLevel, player.experience,
                                            player.roulettePityCounter, player.rouletteFreeSpinUsed));
    return fmt::format("{}", fmt::join(lines, "\n"));
}

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A new player's first hour online, by the first chapter's sittings, a summon and a mission claim. The service is
// killed and started again where it listened twice on the way: in the tutorial's fight, and while a hero's levels wait
// in the upgrade queue.
class FirstHourOnline : public FirstChapterJourney {
protected:
    void ToTheMenu() {
        PlayWhereTheServiceIs();
        Boot();
        test::Steps::ArriveOnTheMenu(game);
        if (WelcomeOfferPopup::IsOpen()) test::Steps::TapAndWait(game, "@CancelButton");
        test::Steps::DeclineTheWelcomePack(game);
    }
    // Ends on the squad screen of the next chapter's first stage.
    void ToTheSquad() {
        game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1 \n tap @EnterButton \n"
                 "until-scene StageSelect 5 \n wait 1 \n tap @Stage_1 \n until-text \"SUGGESTED POWER\" 5 \n"
                 "wait 0.5 \n tap @BattleButton \n until-scene HeroSelect 5 \n wait 1");
    }
    static std::string Squad() {
        return fmt::format("{} (leader), {}, {}", test::HeroInSlot(0), test::HeroInSlot(1), test::HeroInSlot(2));
    }
    PlayerProfile StoredProfile() {
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        const auto record = store->BeginRead()->LoadProfile(ReadWhole(DataPath() + "/player-id"));
        return record ? FromJsonText<PlayerProfile>(record->recordJson).value_or(PlayerProfile{}) : PlayerProfile{};
    }
};

TEST_P(FirstHourOnline, EverythingShownAsGainedIsKeptThroughTwoOutagesAndPaidOnce) {
    constexpr int kIntoTheTutorialFight = 19;  // its auto play on
    constexpr int kTheVictorysGold = 22;
    constexpr int kBeforeTheHeroLevels = 11, kAfterDizasLevels = 13;
    const std::string shownFile = DataPath() + "/shown";
    Launch([&] {
        Play("first_chapter", kIntoTheTutorialFight);
        std::ofstream(DataPath() + "/player-id") << GameServices::SignedInPlayerId();
        service->Kill();
        test::ExpectError("SubmitBattleResult failed");
        game.Run("until-text CONTINUE 300 \n until-text VICTORY! 1 \n wait 3");
        EXPECT_TRUE(Sees("Connection lost"));
        const test::ServiceOfThisLaunch back(*service);
        for (int i = 0; i < 10 && Sees("RETRY"); ++i) game.Run("tap RETRY \n wait 3");
        Shot("first_hour_tutorial_victory_after_outage");
        const PlayerProfile& player = PlayOn("first_chapter", kTheVictorysGold);
        EXPECT_EQ(Count(player.clearedStages), 4);
        EXPECT_EQ(player.gold, 190 + 230 + 270 + 310 + 200 - 100);
        EXPECT_EQ(player.gems, 10 + 14);
    });
    service->Restart();
    Launch([&] {
        Play("first_chapter_2", kBeforeTheHeroLevels);
        service->Kill();
        PlayOn("first_chapter_2", kBeforeTheHeroLevels + 1, kAfterDizasLevels);
        EXPECT_EQ(test::HeroLevels(*GameServices::Player()), (std::vector{2, 1}));
        EXPECT_TRUE(OptimisticUpgradeCoordinator::HasPending());
        Shot("first_hour_hero_levels_queued");
        const test::ServiceOfThisLaunch back(*service);
        for (int i = 0; i < 10 && Sees("RETRY"); ++i) game.Run("tap RETRY \n wait 3");
        const PlayerProfile& player = PlayOn("first_chapter_2", kAfterDizasLevels + 1);
        EXPECT_EQ(Count(player.clearedStages), 9);
        EXPECT_EQ(test::HeroLevels(player), (std::vector{2, 2, 1}));
    });
    service->Restart();
    Launch([&] { test::ExpectTheWholeChapterPaid(Play("first_chapter_3")); });
    Launch([&] {
        ToTheMenu();
        game.Run("tap @Button_Summon \n wait 2");
        ASSERT_TRUE(RouletteController::IsOpen());
        game.Run("tap @Button_Spin \n until-text \"tap to continue\" 20");
        for (int card = 0; card < 12 && Scenes::Find("[RouletteController]/RouletteOverlayCanvas/ResultPopup"); ++card)
            game.Run("tap @ResultPopup \n wait 0.3");
        game.Run("back \n until-scene MainMenu 5 \n wait 1 \n tap @SubMenuMission \n until-scene Missions 5 \n wait 1");
        test::Steps::TapAndWait(game, "@Mission_Daily_ClearStages/ClaimGroup/ClaimButton");
        game.Wait(5);
        EXPECT_FALSE(OptimisticClaimCoordinator::HasPendingClaims());
        game.Run("back \n until-scene MainMenu 5 \n wait 1");
        // A pull of ten shards of a hero not yet owned unlocks it, which the menu celebrates once it is free.
        test::Steps::CloseTheHeroUnlocks(game);
        ToTheSquad();
        std::ofstream(shownFile) << Squad() << '\n' << Gains(*GameServices::Player());
    });

    Launch([&] {
        ToTheMenu();
        game.Wait(5);
        const PlayerProfile& player = *GameServices::Player();
        EXPECT_TRUE(Sees(Grouped(player.gold)));
        EXPECT_TRUE(Sees(Grouped(player.gems)));
        ToTheSquad();
        EXPECT_EQ(Squad() + '\n' + Gains(player), ReadWhole(shownFile));
    });
    service->Kill();
    const PlayerProfile kept = StoredProfile();
    const std::string shown = ReadWhole(shownFile);
    EXPECT_EQ(Gains(kept), shown.substr(shown.find('\n') + 1));
    // The chapter's pay, the free spin and the mission's ten gems, each once.
    EXPECT_EQ(kept.gold, 6735);
    EXPECT_EQ(kept.gems, 69 + 10);
    EXPECT_EQ(kept.orreryContractProgress, 1);
    EXPECT_TRUE(kept.IsMissionClaimed("Mission_Daily_ClearStages"));
    // The chapter's three heroes, and the hero that the spin unlocked when it rolled ten shards of one.
    EXPECT_THAT(test::HeroLevels(kept),
                testing::AnyOf(testing::ElementsAre(4, 4, 4), testing::ElementsAre(4, 4, 4, 1)));
}

INSTANTIATE_TEST_SUITE_P(OnlineSqlite, FirstHourOnline, testing::Values(Backend::Sqlite));

INSTANTIATE_TEST_SUITE_P(Online, FirstChapterKills, testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "Sqlite" : "Postgres"; });

INSTANTIATE_TEST_SUITE_P(Backends, FirstChapterJourney,
                         testing::Values(Backend::Offline, Backend::Sqlite, Backend::Postgres), [](const auto& info) {
                             switch (info.param) {
                                 case Backend::Offline: return "Offline";
                                 case Backend::Sqlite: return "OnlineSqlite";
                                 case Backend::Postgres: return "OnlinePostgres";
                             }
                             return "";
                         });

}  // namespace
}  // namespace qv
