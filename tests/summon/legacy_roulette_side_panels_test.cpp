// The roulette's older side-panel layout, which no route opens: its drop rates and shard table, and the focus hero
// chosen with its arrows.
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "summon/legacy/roulette_side_panels.h"
#include "summon/roulette_manager.h"
#include "summon/rules/roulette_focus_selection.h"
#include "support/signed_in_game_test.h"

namespace qv {
namespace {

// Opens the older side panels on a signed-in profile and compares what they show with what the
// game's rules and the profile say. The constructor opens the screen, then works out the active
// rotation's roster and, from it, the heroes that can be focused. Tests tap the arrows and read
// the choice back through the profile, so both the stored focus and the words on screen are
// checked.
class LegacyRouletteSidePanels : public test::SignedInGameTest {
protected:
    LegacyRouletteSidePanels() {
        screen = &legacy::RouletteSidePanels::Open();
        game.Wait(0.5);
        roster = RouletteManager::GetWheelHeroes(RouletteManager::GetActiveRotation(*profile));
        focus = RouletteFocusSelection::FocusList(profile.get(), roster);
    }
    const HeroData* Focused() const { return RouletteManager::GetFocusHero(profile.get()); }

    legacy::RouletteSidePanels* screen = nullptr;
    std::vector<const HeroData*> roster, focus;
};

TEST_F(LegacyRouletteSidePanels, ShowsTheDropRatesAndEveryShardAmount) {
    EXPECT_TRUE(Sees("HERO SHARD SUMMON"));
    EXPECT_TRUE(Sees("DROP RATES"));
    EXPECT_TRUE(Sees("NEXT PULL • UPDATES AFTER EACH RESULT"));
    const std::string table = legacy::RouletteSidePanels::BuildShardOddsDisclosure(profile.get());
    // The six shares add up to 100%: 70 + 23 + 5 + 1.5 + 0.4 + 0.1. The match includes the line
    // breaks, so a change of layout fails here too.
    EXPECT_NE(table.find("2: 70%  |  3: 23%\n4: 5%  |  5: 1.5%\n6: 0.4%  |  10: 0.1%"), std::string::npos) << table;
    EXPECT_NE(table.find("NEVER A FULL HERO"), std::string::npos);
    EXPECT_TRUE(Sees("NON-LEGENDARY SHARDS"));
    Shot("legacy_roulette_side_panels");
}

TEST_F(LegacyRouletteSidePanels, TheArrowsCycleTheFocusAndWrapAtBothEnds) {
    // The test indexes focus[1], and a single hero could not tell a step from a wrap.
    ASSERT_GE(focus.size(), 2u);
    EXPECT_EQ(Focused(), focus.front());  // the default choice is the first pickable hero
    EXPECT_TRUE(Sees(focus.front()->heroName));
    EXPECT_TRUE(Sees("AWARDED AUTOMATICALLY AT 20"));
    game.Tap("@NextFocus");
    game.Wait(0.2);
    EXPECT_EQ(Focused(), focus[1]);
    EXPECT_TRUE(Sees(focus[1]->heroName));
    // From index 1 the first tap returns to index 0 and the second wraps to the last hero.
    game.Tap("@PreviousFocus");
    game.Tap("@PreviousFocus");
    game.Wait(0.2);
    EXPECT_EQ(Focused(), focus.back());
    game.Tap("@NextFocus");
    game.Wait(0.2);
    EXPECT_EQ(Focused(), focus.front());
    EXPECT_TRUE(Sees("FOCUS PROGRESS"));
    EXPECT_TRUE(Sees("SIGIL + GEM SUMMONS • MAXED CONVERSIONS"));
}

TEST_F(LegacyRouletteSidePanels, WithEveryHeroFundedTheFocusIsBankedAndTheArrowsRest) {
    for (const HeroData* hero : focus) profile->ownedHeroes.push_back({.heroId = hero->name, .level = 1, .stars = 6});
    profile->rouletteFocusProgress = 27;
    // The screen was opened by the constructor before the heroes were funded, so it is opened
    // afresh on the changed profile.
    screen->Close();
    screen = &legacy::RouletteSidePanels::Open();
    game.Wait(0.5);
    EXPECT_TRUE(Sees("FOCUS COMPLETE"));
    EXPECT_TRUE(Sees("BANKED FOCUS"));
    EXPECT_TRUE(Sees("27 • PAUSED"));
    EXPECT_EQ(profile->rouletteFocusHeroId, "");
    game.Tap("@NextFocus");
    EXPECT_EQ(profile->rouletteFocusHeroId, "");
}

}  // namespace
}  // namespace qv
