/*
 * Checks the pro arena screen: its percentage, difficulty and tier rules, its layout at several
 * window shapes, and the tier and defence dialogs opened from it. Open only loads the scene and
 * waits, since these tests work through visible text, node names and the offline profile and need
 * no controller pointer. A defence is followed from the taps on heroes to the team stored in that
 * profile.
 */
#include <gtest/gtest.h>

#include "arena/pro/qv_arena_pro_controller.h"
#include "arena/pvp_context.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "support/game_test.h"
#include "support/offline_game.h"

namespace qv {
namespace {

using Controller = QVArenaProController;

// The share is rounded up, unlike the hub's rounding to the nearest: 101 of 1000 is 10.1% and
// shows as 11. A share that is already whole must stay so, as 7 of 700 does at 1, and a rank
// beyond the total is held at 100.
TEST(ArenaProRules, TheTopPercentIsExact) {
    const struct {
        int rank, total, percent;
    } cases[] = {{15, 100, 15}, {1, 1000, 1}, {1000, 1000, 100}, {7, 700, 1}, {101, 1000, 11}, {3, 2, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(Controller::TopPercent(c.rank, c.total), c.percent) << c.rank << "/" << c.total;
    // Exactly 90% of the other power is still Normal; 89 and 111 fall just outside the band. A
    // reference power of 0 allows no ratio, so even 5000 against it is Normal.
    EXPECT_EQ(Controller::ComputeDifficulty(90, 100), ArenaController::Difficulty::Normal);
    EXPECT_EQ(Controller::ComputeDifficulty(89, 100), ArenaController::Difficulty::Easy);
    EXPECT_EQ(Controller::ComputeDifficulty(111, 100), ArenaController::Difficulty::Hard);
    EXPECT_EQ(Controller::ComputeDifficulty(5000, 0), ArenaController::Difficulty::Normal);
    EXPECT_EQ(Controller::TierIdForRank(0), "");
    EXPECT_EQ(Controller::TierIdForRank(10), "top10");
}

class ArenaProScreen : public test::GameTest {
protected:
    void Open() {
        game.Load("QV_Arena_Pro");
        game.UntilText("CHALLENGERS", 5);
        game.Wait(1);
    }

    test::OfflineGame offline;
};

TEST_F(ArenaProScreen, ShowsTheLadderAndLeadsToTheSquadOfAnAttack) {
    Open();
    EXPECT_TRUE(Sees("#120"));
    // The distance here runs to the Top 10, 120 - 10 = 110, and not to the nearest better tier.
    EXPECT_TRUE(Sees("110 ranks to Top 10"));
    EXPECT_TRUE(Sees("5/5 left"));
    Shot("arena_pro");
    game.Tap("ATTACK");
    game.UntilScene("HeroSelect", 5);
    EXPECT_TRUE(PvPContext::IsLadderMatch());
}

TEST_F(ArenaProScreen, TheChallengersStandClearOfTheLeftPanelsAtEveryShape) {
    Open();
    for (const WindowSize size : {WindowSize{1920, 1080}, {2400, 1080}, {1280, 720}, {1024, 768}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        game.Resize(size);
        // The layout needs a moment to follow the new size, so the rectangles are read only after
        // the wait, and found anew for each shape.
        game.Wait(0.2);
        const Rect challengers = Scenes::Find("OpponentList")->WorldRect();
        for (const char* panel : {"RankPanel", "StatsPanel", "DefensePanel"}) {
            EXPECT_FALSE(challengers.Overlaps(Scenes::Find(panel)->WorldRect())) << panel;
        }
        EXPECT_FALSE(Scenes::Find("OpponentsHeader")->WorldRect().Overlaps(Scenes::Find("RankPanel")->WorldRect()));
        // The defence stays under the record, as one column, however tall the window.
        const Rect stats = Scenes::Find("StatsPanel")->WorldRect(), defense = Scenes::Find("DefensePanel")->WorldRect();
        // Y grows upwards here, so bottom minus top is the gap between the two panels. It may take
        // up to 3% of the height, about 32 pixels at 1080 and 23 at 768.
        EXPECT_LT(stats.Bottom() - defense.Top(), 0.03f * size.height);
    }
    Shot("arena_pro_narrow");
}

TEST_F(ArenaProScreen, TheTiersAndTheDefenceOpenFromIt) {
    Open();
    game.Tap("VIEW TIERS");
    EXPECT_TRUE(Sees("ARENA REWARDS"));
    EXPECT_TRUE(Sees("Ranks 4-10"));
    Shot("arena_tiers");
    game.Tap("CLOSE");
    EXPECT_FALSE(Sees("ARENA REWARDS"));

    game.Tap("EDIT");
    EXPECT_TRUE(Sees("Defense Team"));
    EXPECT_TRUE(Sees("LEADER SLOT") && Sees("SLOT 2") && Sees("SLOT 3"));
    EXPECT_FALSE(Sees("No heroes found"));
    // SAVE TEAM is gray, and its tap says why, until three heroes stand in the team.
    const auto face = [] { return Widget(Scenes::Find("Panel/Save")).With<Image>().GetSprite().Name(); };
    EXPECT_EQ(face(), "button_gray");
    // The gray button must still take taps, because the tap is what brings up the explanation.
    // Disabling it outright would silence the message.
    game.Tap("SAVE TEAM");
    EXPECT_TRUE(Sees("Pick exactly 3 heroes for defense!"));
    for (const char* hero : {"@Hero_Ada_01", "@Hero_Bran_01"}) game.Tap(hero);
    EXPECT_EQ(face(), "button_gray");
    game.Tap("@Hero_Cael_01");
    EXPECT_EQ(face(), "button_green");
    // A second tap on a chosen hero takes it out. Cael_01 was last and is added again last, so the
    // saved order further down is not disturbed.
    game.Tap("@Hero_Cael_01");
    EXPECT_EQ(face(), "button_gray") << "a hero taken out locks it again";
    game.Tap("@Hero_Cael_01");
    EXPECT_EQ(face(), "button_green");
    EXPECT_TRUE(Sees("3 / 3 SELECTED"));
    EXPECT_FALSE(Sees("LEADER SLOT"));
    Shot("arena_defense");
    game.Tap("SAVE TEAM");
    game.UntilText("Defense team saved!", 5);
    EXPECT_EQ(offline.profile->pvpDefenseTeam, (std::vector<std::string>{"Ada_01", "Bran_01", "Cael_01"}));
}

TEST_F(ArenaProScreen, ADefenceSavedAfterTheScreenIsGoneIsKept) {
    Scenes::Register("Elsewhere", [] {});
    Open();
    game.Tap("EDIT");
    for (const char* hero : {"@Hero_Ada_01", "@Hero_Bran_01", "@Hero_Cael_01"}) game.Tap(hero);
    // The dialog outlives the arena scene here, and the save is tapped after the change. Saving
    // must therefore not depend on the arena's controller still being there.
    game.Load("Elsewhere");
    game.Tap("SAVE TEAM");
    game.UntilText("Defense team saved!", 5);
    EXPECT_EQ(offline.profile->pvpDefenseTeam, (std::vector<std::string>{"Ada_01", "Bran_01", "Cael_01"}));
}

TEST_F(ArenaProScreen, ADefenceWithoutHeroesSaysSo) {
    // Both lists are emptied before Open, so that neither the screen nor the dialog starts with
    // heroes already read from the profile.
    offline.profile->ownedHeroes.clear();
    offline.profile->pvpDefenseTeam.clear();
    Open();
    game.Tap("EDIT");
    EXPECT_TRUE(Sees("No heroes found"));
    EXPECT_TRUE(Sees("0 / 3 SELECTED"));
    Shot("arena_defense_empty");
}

}  // namespace
}  // namespace qv
