// The arena by taps from the main menu: the hub leads to the ladder, an attack is won against the generated ladder and
// climbs it, and a kill afterwards keeps the new rank, the attempt spent and the win, each once. A lost attack keeps
// the rank, and the next day's visit pays the rank of the day before once.
#include "app/game_services.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "journeys/journey_steps.h"
#include "journeys/later_journey.h"

namespace qv {
namespace {

using ArenaJourney = LaterJourney;

TEST_F(ArenaJourney, AWinClimbsTheLadderOnceAndSurvivesAKill) {
    Prepare(20);
    // The third challenger, rank 117, is the one an attack from the bottom may take by a swap.
    constexpr int kRankAfterWin = 117;
    FromTheMenu([&] {
        EnterMode("Arena", "QV_Arena_Pro");
        game.Wait(1);
        ReadTheLesson();
        EXPECT_TRUE(Sees("#120"));
        EXPECT_TRUE(Sees("5/5 left"));
        Shot("arena_journey_ladder");
        game.Run("tap ATTACK \n until-scene HeroSelect 5 \n wait 1");
        test::Steps::StartWithTheSquad(game, kWholeSquad);
        // A win before the ticket's minimum age waits for it on the result panel.
        game.Run("until-text CONTINUE 300 \n until-text VICTORY! 20 \n wait 2");
        Shot("arena_journey_victory");
        game.Run("tap CONTINUE \n until-scene QV_Arena_Pro 10 \n wait 2");
        EXPECT_EQ(Player().ladderRank, kRankAfterWin);
        EXPECT_EQ(Player().pvpWins, 1);
        EXPECT_EQ(Player().pvpDailyAttacks, 4);
    });
    FromTheMenu([&] {
        EnterMode("Arena", "QV_Arena_Pro");
        game.Wait(1);
        EXPECT_TRUE(Sees("#117"));
        EXPECT_TRUE(Sees("4/5 left"));
        EXPECT_EQ(Player().pvpWins, 1);
        EXPECT_EQ(Player().ladderRank, kRankAfterWin);
    });
}

TEST_F(ArenaJourney, ALossKeepsTheRankAndTheNextDayPaysTheLadderOnceThroughAKill) {
    // A squad far too weak for the defenders: whatever the fight shows, its win could not stand.
    Prepare(20, [](PlayerProfile& player) {
        for (OwnedHeroData& hero : player.ownedHeroes) hero.level = hero.stars = 1;
        player.ownedGear.clear();
    });
    FromTheMenu([&] {
        EnterMode("Arena", "QV_Arena_Pro");
        game.Wait(1);
        ReadTheLesson();
        game.Run("tap ATTACK \n until-scene HeroSelect 5 \n wait 1");
        test::Steps::StartWithTheSquad(game, kWholeSquad);
        game.Run("until-text CONTINUE 300 \n wait 2");
        Shot("arena_journey_loss");
        game.Run("tap CONTINUE \n until-scene QV_Arena_Pro 10 \n wait 2");
        EXPECT_EQ(Player().ladderRank, 120);
        EXPECT_EQ(std::pair(Player().pvpWins, Player().pvpLosses), std::pair(0, 1));
        EXPECT_EQ(Player().pvpDailyAttacks, 4);
        EXPECT_TRUE(Sees("#120"));
    });
    Clock::Advance(TimeSpan::FromDays(1));
    FromTheMenu([&] {
        const int64_t gems = Player().gems;
        EnterMode("Arena", "QV_Arena_Pro");
        game.UntilText("GREAT!", 5);
        Shot("arena_journey_ladder_reward");
        EXPECT_TRUE(Sees("#120"));
        EXPECT_GT(Player().gems, gems);
        TapAndWait("GREAT!");
        // A new day gives back the day's attempts.
        EXPECT_TRUE(Sees("5/5 left"));
    });
    FromTheMenu([&] {
        const int64_t gems = Player().gems;
        EnterMode("Arena", "QV_Arena_Pro");
        game.Wait(2);
        EXPECT_FALSE(Sees("GREAT!"));
        EXPECT_EQ(Player().gems, gems);
        EXPECT_EQ(Player().pvpLosses, 1);
    });
}

}  // namespace
}  // namespace qv
