// Online, the arena is the service's one ladder: a won attack from the main menu climbs it under the service's ticket,
// and after a kill the service holds the new rank, the attempt spent and the win, each once.
#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>

#include "app/game_services.h"
#include "arena/main_menu_ranking_panel.h"
#include "arena/pvp_context.h"
#include "backend/server/play_fab_backend.h"
#include "base/record.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "engine/scene/scenes.h"
#include "journeys/journey_steps.h"
#include "journeys/online_journey.h"
#include "journeys/online_ladder.h"
#include "platform/prefs.h"
#include "service/social/arena_ladder.h"
#include "service/store/store.h"
#include "support/service_process.h"
#include "support/temp_folder.h"
#include "support/test_log.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

const std::vector<std::string> kSquad{"Diza", "Dedadev", "Cassian"};
// From the bottom of the generated ladder (119 defenders and the player), the nearest challenger is three above.
constexpr int kFirstRank = 120;
constexpr int kRankAfterWin = 117;

class OnlineArena : public test::OnlineJourney {
protected:
    // The service keeps the game's time, since it asks a fight's result to come no sooner than the fight could be
    // played, and the game plays on virtual time.
    OnlineArena() : OnlineJourney(KeepingGameTime{}) {}

    // A new account on the service, past the second chapter with a strong squad.
    void PrepareOnTheService() {
        MakeAccountOnTheService([](PlayerProfile& player) {
            PastTheSecondChapter(player);
            for (OwnedHeroData& hero : player.ownedHeroes) {
                hero.level = HeroData::kMaxLevel;
                hero.stars = HeroData::MAX_STARS;
            }
        });
        PlayOnline();
    }
    static void PastTheSecondChapter(PlayerProfile& player) {
        test::Steps::PastTheTutorial(player, 100, 20);
        for (const char* heroId : {"Warrior_01", "Support_01"}) {
            if (!player.FindOwnedHero(heroId)) player.ownedHeroes.push_back(OwnedHeroData::CreateNew(heroId));
        }
    }
    void ToTheArena() {
        Boot();
        test::Steps::ArriveOnTheMenu(game);
        game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1");
        TapAndWait("@ModeTab_Arena");
        game.Run("tap @EnterButton \n until-scene QV_Arena_Pro 5 \n wait 3");
        for (int line = 0; line < 5 && game.Sees("DIZA"); ++line) TapAndWait("DIZA");
    }
    // From the arena screen: the squad into the battle, won, and back on the arena screen.
    void WinTheBattle() {
        game.Run("until-scene HeroSelect 5 \n wait 1");
        test::Steps::StartWithTheSquad(game, kSquad);
        game.Run("until-text CONTINUE 300 \n until-text VICTORY! 30 \n wait 2 \n tap CONTINUE \n until-scene "
                 "QV_Arena_Pro 10 \n wait 3");
    }
};

TEST_F(OnlineArena, AWonAttackClimbsTheServicesLadderOnce) {
    PrepareOnTheService();
    Launch(
        [&] {
            ToTheArena();
            EXPECT_TRUE(Sees(fmt::format("#{}", kFirstRank)));
            EXPECT_TRUE(Sees("5/5 left"));
            Shot("online_arena_ladder");
            game.Run("tap ATTACK \n until-scene HeroSelect 5 \n wait 1");
            test::Steps::StartWithTheSquad(game, kSquad);
            game.Run("until-text CONTINUE 300 \n until-text VICTORY! 30 \n wait 2");
            Shot("online_arena_victory");
            game.Run("tap CONTINUE \n until-scene QV_Arena_Pro 10 \n wait 3");
            EXPECT_TRUE(Sees(fmt::format("#{}", kRankAfterWin)));
            EXPECT_TRUE(Sees("4/5 left"));
        },
        Ending::Kill);
    service.Kill();
    const PlayerProfile stored = StoredProfile();
    EXPECT_EQ(stored.ladderRank, kRankAfterWin);
    EXPECT_EQ(stored.pvpWins, 1);
    EXPECT_EQ(stored.pvpDailyAttacks, 4);

    // The next sitting shows the same, and nothing was settled twice.
    service.Restart();
    PlayOnline();
    Launch([&] {
        ToTheArena();
        EXPECT_TRUE(Sees(fmt::format("#{}", kRankAfterWin)));
        EXPECT_TRUE(Sees("4/5 left"));
    });
    service.Kill();
    EXPECT_EQ(StoredProfile().pvpWins, 1);
}

// A ladder fight whose scene is gone (the player went elsewhere while it was being fought) is given up as a loss when
// another battle starts, so that the start is not refused for ever; the service counts the loss once.
class ALeftArenaFight : public OnlineArena {
protected:
    // From the arena screen into a fight, and out of it as a route home does, with nothing told to the backend.
    void Attack() {
        game.Run("tap ATTACK \n until-scene HeroSelect 5 \n wait 1");
        test::Steps::IntoTheFight(game, kSquad);
    }
    void LeaveAFightUnfinished() {
        Attack();
        PvPContext::Clear();
        game.Run("load MainMenu \n until-scene MainMenu 10 \n wait 2");
    }
    void ToTheFirstStageOfTheMap() {
        game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1 \n tap @EnterButton \n"
                 "until-scene StageSelect 5 \n wait 1 \n tap @Stage_1 \n wait 1 \n tap @BattleButton \n"
                 "until-scene HeroSelect 5 \n wait 1");
    }
    // A launch that wins a fight while the service is down; the service comes back for the rest of the launch, the
    // player goes on from the syncing notice to the arena, and `start` starts a battle, which sends the win first.
    void WinWhileTheServiceIsDownAndSendItBy(const std::function<void()>& start);
    std::string Journal() const { return PlayFabBackend::PendingLadderResultKey(PlayerId()); }
    // Into a fight from the arena, won while the service is down: its result is kept in the journal as won, and the
    // player is told that it is still syncing.
    void WinWhileTheServiceIsDown() {
        ToTheArena();
        game.Run("tap ATTACK \n until-scene HeroSelect 5 \n wait 1");
        test::Steps::StartWithTheSquad(game, kSquad);
        service.Kill();
        test::ExpectError("SubmitLadderAttack failed");
        game.UntilText("Arena result is still syncing. You can safely continue.", 300);
        const auto pending = FromJsonText<PlayFabBackend::PendingLadderAttackSubmission>(Prefs::GetString(Journal()));
        ASSERT_TRUE(pending);
        EXPECT_TRUE(pending->attackerWon);
    }
    // The service's store holds the one result, and `attacksLeft` when given.
    void ExpectOneResultStored(bool won, std::optional<int> attacksLeft = {}) {
        service.Kill();
        const PlayerProfile stored = StoredProfile();
        EXPECT_EQ(stored.pvpWins, won ? 1 : 0);
        EXPECT_EQ(stored.pvpLosses, won ? 0 : 1);
        EXPECT_EQ(stored.ladderRank, won ? kRankAfterWin : kFirstRank);
        if (attacksLeft) EXPECT_EQ(stored.pvpDailyAttacks, *attacksLeft);
    }
};

TEST_F(ALeftArenaFight, IsLostWhenAStageStarts) {
    PrepareOnTheService();
    Launch(
        [&] {
            ToTheArena();
            LeaveAFightUnfinished();
            ToTheFirstStageOfTheMap();
            game.Run("tap @BattleButton \n wait 3");
            EXPECT_FALSE(game.Sees("The battle start is already being checked. Please wait a moment."));
            game.UntilText("YOUR TURN", 20);
            EXPECT_EQ(Player().pvpDailyAttacks, 4);  // as the service answered the loss
            EXPECT_EQ(Player().ladderRank, kFirstRank);
        },
        Ending::Kill);
    ExpectOneResultStored(false, 4);
}

// While the service cannot take the loss, the start is refused and the loss stays journalled; the next arena attack,
// after a kill, sends it first.
TEST_F(ALeftArenaFight, WhoseLossTheServiceCannotTakeRefusesTheStartAndKeepsTheLoss) {
    PrepareOnTheService();
    const std::string journal = Journal();
    Launch(
        [&] {
            ToTheArena();
            LeaveAFightUnfinished();
            ToTheFirstStageOfTheMap();
            service.Kill();
            test::ExpectError("SubmitLadderAttack failed");
            game.Run("tap @BattleButton \n wait 3");
            EXPECT_EQ(Scenes::ActiveName(), "HeroSelect");
            Shot("online_arena_left_fight_refused");
            const auto pending = FromJsonText<PlayFabBackend::PendingLadderAttackSubmission>(Prefs::GetString(journal));
            ASSERT_TRUE(pending);
            EXPECT_FALSE(pending->attackerWon);
        },
        Ending::Kill);
    service.Restart();
    PlayOnline();
    Launch([&] {
        ToTheArena();
        Attack();
        EXPECT_FALSE(Prefs::HasKey(journal));
    });
    ExpectOneResultStored(false);
}

void ALeftArenaFight::WinWhileTheServiceIsDownAndSendItBy(const std::function<void()>& start) {
    PrepareOnTheService();
    Launch(
        [&] {
            WinWhileTheServiceIsDown();
            const test::ServiceOfThisLaunch back(service);
            game.Run("tap RETRY \n wait 2");
            Shot("online_arena_win_still_syncing");
            game.Run("tap CONTINUE \n until-scene QV_Arena_Pro 10 \n wait 2");
            start();
            EXPECT_FALSE(Prefs::HasKey(Journal()));
        },
        Ending::Kill);
}

// A won fight whose result the service did not answer is kept in the journal as won, and the player leaves it for
// the arena once told that it is still syncing. When the service is back, a start of another mode sends it again
// first and goes on, and the service pays the win once.
TEST_F(ALeftArenaFight, WhoseWinTheServiceDidNotAnswerIsSentAgainByTheNextStart) {
    WinWhileTheServiceIsDownAndSendItBy([&] {
        for (int step = 0; step < 3 && Scenes::ActiveName() != "MainMenu"; ++step) game.Run("back \n wait 2");
        ToTheFirstStageOfTheMap();
        game.Run("tap @BattleButton \n until-text \"YOUR TURN\" 20");
        EXPECT_EQ(Player().pvpDailyAttacks, 4);
    });
    ExpectOneResultStored(true, 4);
}

// The same, when the player attacks the same defender with the same squad: the won fight's ticket is spent, so the
// start sends the win before it asks for another ticket, and the service pays the win once.
TEST_F(ALeftArenaFight, WhoseWinTheServiceDidNotAnswerIsSentAgainByTheSameAttack) {
    WinWhileTheServiceIsDownAndSendItBy(
        [&] { game.Run("tap ATTACK \n until-scene HeroSelect 5 \n wait 1 \n tap @BattleButton \n wait 4"); });
    ExpectOneResultStored(true);
}

// Two players, each on a device of their own, on one service: each attacks the other's defence and each sees the
// rank that the other took.
class TwoPlayersInTheArena : public OnlineArena {
protected:
    struct Player {
        std::string folder, id, name;
    };
    // A new account with the strong squad for its attacks and two heroes who have never fought for its defence.
    Player Join(const std::string& folder) {
        UseDataFolder(folder);
        MakeAccountOnTheService([](PlayerProfile& player) {
            PastTheSecondChapter(player);
            for (OwnedHeroData& hero : player.ownedHeroes) {
                if (std::ranges::find(kSquad, hero.heroId) == kSquad.end()) continue;
                hero.level = HeroData::kMaxLevel;
                hero.stars = HeroData::MAX_STARS;
            }
            player.pvpDefenseTeam = {"Warrior_01", "Support_01"};
        });
        PlayOnline();
        Launch([&] { ToTheArena(); });
        service.Kill();
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        const std::string name = store->BeginRead()->FindAccount(PlayerId())->displayName;
        service.Restart();
        return {folder, PlayerId(), name};
    }
    void PutOnTheLadder(const Player& player, int rank) { test::PutOnTheLadder(serviceFolder.Path(), player.id, rank); }
    void PlayAs(const Player& player) {
        UseDataFolder(player.folder);
        PlayOnline();
    }
    int StoredRankOf(const Player& player) {
        UseDataFolder(player.folder);
        return StoredProfile().ladderRank;
    }

    TempFolder miraDevice, branDevice, coraDevice;
};

TEST_F(TwoPlayersInTheArena, EachAttacksTheOthersDefenceAndSeesTheOtherClimb) {
    const Player mira = Join(miraDevice.Path());
    const Player bran = Join(branDevice.Path());
    ASSERT_FALSE(mira.name.empty());
    ASSERT_NE(mira.name, bran.name);
    service.Kill();
    // Three ranks apart, the nearest challenge of each other, which swaps the two.
    PutOnTheLadder(mira, 49);
    PutOnTheLadder(bran, 52);
    service.Restart();

    PlayAs(bran);
    Launch(
        [&] {
            ToTheArena();
            EXPECT_TRUE(Sees("#52"));
            EXPECT_TRUE(Sees(mira.name));
            Shot("online_arena_two_players");
            test::AttackTheRowOf(game, mira.name);
            WinTheBattle();
            EXPECT_TRUE(Sees("#49"));
        },
        Ending::Kill);

    // Mira finds that Bran took her place, and takes it back.
    PlayAs(mira);
    Launch([&] {
        ToTheArena();
        EXPECT_TRUE(Sees("#52"));
        test::AttackTheRowOf(game, bran.name);
        WinTheBattle();
        EXPECT_TRUE(Sees("#49"));
    });
    PlayAs(bran);
    Launch([&] {
        ToTheArena();
        EXPECT_TRUE(Sees("#52"));
        EXPECT_TRUE(Sees(mira.name));
        // The rankings overlay reads the same ladder.
        MainMenuRankingPanel::Show();
        game.UntilText("PWR", 5);
        game.Wait(1);
        Shot("online_arena_rankings");
        EXPECT_TRUE(Sees(bran.name + " (You)"));
    });
    service.Kill();
    EXPECT_EQ(StoredRankOf(mira), 49);
    EXPECT_EQ(StoredRankOf(bran), 52);
}

// Three on one ladder: a third climbs past the second, who then finds the third in the place that was theirs, and the
// first, above them both, untouched.
TEST_F(TwoPlayersInTheArena, AThirdClimbsPastTheSecondWhoSeesWhoTookTheirPlace) {
    const Player mira = Join(miraDevice.Path());
    const Player bran = Join(branDevice.Path());
    const Player cora = Join(coraDevice.Path());
    service.Kill();
    PutOnTheLadder(mira, 49);
    PutOnTheLadder(bran, 52);
    PutOnTheLadder(cora, 55);
    service.Restart();

    PlayAs(cora);
    Launch([&] {
        ToTheArena();
        EXPECT_TRUE(Sees("#55"));
        test::AttackTheRowOf(game, bran.name);
        WinTheBattle();
        EXPECT_TRUE(Sees("#52"));
    });
    PlayAs(bran);
    Launch([&] {
        ToTheArena();
        EXPECT_TRUE(Sees("#55"));
        EXPECT_TRUE(Sees(cora.name));
    });
    service.Kill();
    {
        // The first has not played since, so only the ladder itself holds her place.
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        auto transaction = store->BeginForPlayer(mira.id);
        EXPECT_EQ(service::ArenaLadder(*transaction).PositionOf(mira.id), 48);
    }
    EXPECT_EQ(StoredRankOf(bran), 55);
    EXPECT_EQ(StoredRankOf(cora), 52);
}

}  // namespace
}  // namespace qv
