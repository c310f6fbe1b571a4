/*
 * Checks the older ladder screen, first its clamping and colour rules without a scene, then the
 * loaded screen with its opponent cards, leaderboard and defence panel. The scene tests begin with
 * Open, act through button labels or directly on a component, and read back the visible text. The
 * defence test goes furthest and follows a team from the panel into the offline profile.
 */
#include <gtest/gtest.h>

#include "arena/legacy/pvp_defense_setup_panel.h"
#include "arena/legacy/pvp_opponent_card.h"
#include "arena/legacy/pvp_screen_controller.h"
#include "arena/pvp_context.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "support/game_test.h"
#include "support/offline_game.h"
#include "support/test_log.h"

namespace qv {
namespace {

using Screen = legacy::PvPScreenController;

// The count left is held between 0 and the maximum, so 7 of 5 shows as 5 and -1 as 0. While the
// count is not yet known it is shown as dashes, even though a number is stored.
TEST(ArenaLadderLegacyRules, AttacksAreClampedToTheDayAndUnknownUntilTheLadderAnswers) {
    const struct {
        int left, max;
        bool known;
        std::string text;
    } cases[] = {{7, 5, true, "5 / 5"}, {-1, 5, true, "0 / 5"}, {3, 6, true, "3 / 6"}, {3, 5, false, "-- / 5"}};
    for (const auto& c : cases) EXPECT_EQ(Screen::AttacksText(c.left, c.max, c.known), c.text) << c.left;
    EXPECT_EQ(legacy::PvPOpponentCard::GetRarityColor(Rarity::Uncommon).g, 0.85f);
    EXPECT_EQ(legacy::PvPDefenseSetupPanel::GetRarityColor(Rarity::Legendary).g, 0.65f);
    // The card is built outside any scene, since its rank colours come from its own fields. Ranks
    // 10 and 100 still belong to the better band.
    legacy::PvPOpponentCard card;
    EXPECT_EQ(card.GetRankColor(10).g, card.highTierColor.g);
    EXPECT_EQ(card.GetRankColor(100).g, card.midTierColor.g);
    EXPECT_EQ(card.GetRankColor(101).g, card.lowTierColor.g);
}

class ArenaLadderLegacy : public test::GameTest {
protected:
    Screen* Open() {
        game.Load("ArenaLadderLegacy");
        game.UntilText("Power:", 5);
        game.Wait(0.5);
        return Scenes::FindComponent<Screen>();
    }

    test::OfflineGame offline;
};

TEST_F(ArenaLadderLegacy, ShowsTheLadderRefreshesItsCardsAndAttacks) {
    Screen* screen = Open();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(Sees("#120 / 120"));
    // The offline ladder has 120 places and the player stands on the last, hence 100%. The next
    // tier ends at rank 50, and 120 - 50 gives the 70 ranks.
    EXPECT_TRUE(Sees("Top 100%  ·  70 ranks to"));
    EXPECT_TRUE(Sees("5 / 5"));
    EXPECT_TRUE(Sees("Granted in"));
    EXPECT_EQ(screen->opponentContainer->Children().size(), 3u);
    Shot("arena_ladder_legacy");

    game.Tap("REFRESH");
    game.Wait(0.5);
    EXPECT_FALSE(screen->OpponentsLoading());
    // Still three and not six: a refresh has to remove the old cards before or while it adds the
    // new ones.
    EXPECT_EQ(screen->opponentContainer->Children().size(), 3u);
    EXPECT_TRUE(Sees("REFRESH"));

    game.Tap("ATTACK");
    game.UntilScene("HeroSelect", 5);
    EXPECT_TRUE(PvPContext::IsLadderMatch());
}

TEST_F(ArenaLadderLegacy, TheLeaderboardListsTheTopAndThePlayerBelowThem) {
    Open();
    game.Tap("LEADERBOARD");
    game.UntilText("Your Rank:", 5);
    EXPECT_TRUE(Sees("Your Rank: #120"));
    // Rank 120 is not among the rows listed from the top, so the player gets a row of their own,
    // set off by the line of dots.
    EXPECT_TRUE(Scenes::Find("YouStickyRow"));
    EXPECT_TRUE(Sees("·   ·   ·"));
    Shot("arena_ladder_legacy_leaderboard");
    game.Tap("CLOSE");
    EXPECT_FALSE(Sees("Your Rank: #120"));
}

TEST_F(ArenaLadderLegacy, TheDefenceIsPickedSavedAndRedrawn) {
    Open();
    game.Tap("EDIT DEFENSE");
    // Saving with nothing picked is refused and leaves the panel open, which is why it can still
    // be found just below.
    game.Tap("SAVE");
    EXPECT_TRUE(Sees("Pick exactly 3 heroes for defense!"));
    auto* panel = Scenes::FindComponent<legacy::PvPDefenseSetupPanel>();
    ASSERT_TRUE(panel);
    for (const char* hero : {"Ada_01", "Bran_01", "Cael_01"}) panel->ToggleHero(hero);
    panel->ToggleHero("Dunn_01");
    EXPECT_TRUE(Sees("Defense team is full (3 heroes max). Remove one first."));
    // Taking out the first hero closes the gap, so Bran_01 moves up to the front. Ada_01 then
    // joins at the end, and the profile must keep exactly that order.
    panel->RemoveSlot(0);
    EXPECT_EQ(panel->Selection(), (std::vector<std::string>{"Bran_01", "Cael_01"}));
    panel->ToggleHero("Ada_01");
    Shot("arena_ladder_legacy_defense");
    game.Tap("SAVE");
    game.UntilText("Defense team saved!", 5);
    EXPECT_EQ(offline.profile->pvpDefenseTeam, (std::vector<std::string>{"Bran_01", "Cael_01", "Ada_01"}));
    EXPECT_FALSE(Sees("DEFENSE SETUP"));
}

}  // namespace
}  // namespace qv
