// Online, the arena is the service's one ladder: a won attack from the main menu climbs it under the service's ticket,
// and after a kill the service holds the new rank, the attempt spent and the win, each once.
#include <fstream>

#include "app/game_services.h"
#include "base/record.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "journeys/online_journey.h"
#include "service/store/store.h"
#include "support/service_process.h"
#include "support/temp_folder.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

const std::vector<std::string> kSquad{"Diza", "Dedadev", "Cassian"};
// From the bottom of the generated ladder (119 defenders and the player), the nearest challenger is three above.
constexpr int kFirstRank = 120;
constexpr int kRankAfterWin = 117;

class OnlineArena : public test::OnlineJourney {
protected:
    // A new account on the service, past the second chapter with a strong squad.
    void PrepareOnTheService() {
        MakeAccountOnTheService([](PlayerProfile& player) {
            player.tutorialComplete = true;
            player.tutorialStep = TutorialState::STEP_COMPLETE;
            player.playerLevel = 100;
            for (int i = 0; i < 20; ++i)
                player.ApplyVerifiedStageProgress(fmt::format("{}-{}", i / 10 + 1, i % 10 + 1), 3);
            for (const char* heroId : {"Warrior_01", "Support_01"}) {
                if (!player.FindOwnedHero(heroId)) player.ownedHeroes.push_back(OwnedHeroData::CreateNew(heroId));
            }
            for (OwnedHeroData& hero : player.ownedHeroes) {
                hero.level = HeroData::kMaxLevel;
                hero.stars = HeroData::MAX_STARS;
            }
        });
        PlayOnline();
    }
    void ToTheArena() {
        Boot();
        game.UntilScene("MainMenu");
        game.Wait(2);
        for (const char* popup : {"DailyReward7DayPopup", "DailyReward30DayPopup"}) {
            if (game.Sees(popup == std::string("DailyReward7DayPopup") ? "7-Day Login Rewards"
                                                                       : "Monthly Login Rewards"))
                TapAndWait(std::string("@") + popup + "/Panel/Close");
        }
        game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1");
        TapAndWait("@ModeTab_Arena");
        game.Run("tap @EnterButton \n until-scene QV_Arena_Pro 5 \n wait 3");
        for (int line = 0; line < 5 && game.Sees("DIZA"); ++line) TapAndWait("DIZA");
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
            for (std::size_t i = 0; i < kSquad.size(); ++i) {
                TapAndWait(i == 0 ? "@LeaderSlot" : fmt::format("@SquadSlot{}", i));
                TapAndWait("@Card_" + kSquad[i]);
            }
            game.Run("tap @BattleButton \n until-text \"YOUR TURN\" 20");
            if (game.Sees("1x")) game.Run("tap 1x \n tap @BattleControls/Auto");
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

}  // namespace
}  // namespace qv
