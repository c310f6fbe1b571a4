/*
 * Covers the faction selection screen from its status texts up to a whole journey through a won
 * battle. The first tests feed profiles and rectangles straight to the text and safe-area
 * functions. The fixture's tests then load the scene and drive it by taps, resizes and server
 * answers, reading the result from visible text, node rectangles and tracked events. The journey
 * boots the full game instead, and follows one order and one token from the selection screen
 * through the battle and back. Profile changes normally come before the scene is loaded; a later
 * one has to be published before the screen shows it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/game_services.h"
#include "base/clock.h"
#include "campaign/factions/faction_safe_area.h"
#include "campaign/factions/faction_spec.h"
#include "campaign/factions/faction_status.h"
#include "campaign/stage_map_fixture.h"
#include "engine/scene/scenes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "platform/prefs.h"
#include "support/tracked_events.h"
#include "tutorial/tutorial_popup.h"

namespace qv {
namespace {

const DateTime kNow(2026, 12, 26, 12);
constexpr const char* kScene = "QV_FactionSelect_Pro";
constexpr const char* kCanvas = "Canvas_FactionCampaignSelect";
constexpr const char* kTopBar = "Canvas_FactionCampaignSelect/SafeRoot/TopBar";

TEST(FactionStatus, WarOrdersAreClampedAndSayWhenTheNextComes) {
    struct Case {
        int orders, cap;
        std::string next, expected;
    };
    // The maximum is held between 1 and 4 and the count between 0 and that maximum, so 7 of 9
    // becomes 4/4. A full count needs no time, which is why the unreadable "soon" does no harm,
    // while an empty time reads as SYNCING. A moment already past shows zeros, not a negative
    // countdown.
    for (const Case& row : {Case{7, 9, "soon", "4/4 FULL"},
                            {0, 0, "", "0/1 SYNCING"},
                            {-2, 4, kNow.AddSeconds(59).ToIso(), "0/4 NEXT ORDER IN 00:00:59"},
                            {3, 4, kNow.AddHours(25).ToIso(), "3/4 NEXT ORDER IN 1D 1H"},
                            {3, 4, kNow.AddHours(-1).ToIso(), "3/4 NEXT ORDER IN 00:00:00"}}) {
        PlayerProfile profile;
        profile.factionOrders = row.orders;
        profile.maxFactionOrders = row.cap;
        profile.nextFactionOrderUtc = row.next;
        const auto orders = FactionStatus::WarOrdersOf(&profile, kNow);
        EXPECT_EQ(fmt::format("{}/{} {}", orders.current, orders.maximum, orders.status), row.expected);
    }
}

TEST(FactionStatus, TheBonusLineNamesWhatIsLeft) {
    struct Case {
        bool first, weekly;
        std::string reset, expected;
    };
    // Saturday noon plus 36 hours is Monday midnight, shown below as 1D 12H.
    const std::string monday = kNow.AddHours(36).ToIso();
    // The line gives first what can still be won. An unreadable reset time leaves WEEKLY CLAIMED
    // while the first win is open; once both bonuses are claimed, an empty one drops the weekly
    // part altogether.
    for (const Case& row : {Case{false, false, monday, "BONUS TOKENS  •  FIRST WIN READY  •  WEEKLY STAGE 10 READY"},
                            {false, true, monday, "BONUS TOKENS  •  FIRST WIN READY  •  WEEKLY RESET 1D 12H"},
                            {false, true, "?", "BONUS TOKENS  •  FIRST WIN READY  •  WEEKLY CLAIMED"},
                            {true, false, monday, "BONUS TOKENS  •  WEEKLY STAGE 10 READY"},
                            {true, true, monday, "BONUS TOKENS CLAIMED  •  WEEKLY RESET 1D 12H"},
                            {true, true, "", "BONUS TOKENS CLAIMED"}}) {
        PlayerProfile profile;
        profile.factionFirstVictoryTokenClaimed = row.first;
        profile.factionWeeklyStage10TokenClaimed = row.weekly;
        profile.factionWeeklyResetUtc = row.reset;
        EXPECT_EQ(FactionStatus::BonusLine(&profile, kNow), row.expected);
    }
}

TEST(FactionStatus, TokenProgressNeverShowsAsComplete) {
    PlayerProfile profile;
    profile.factionTokenWinsPerReward = 0;
    // Nine wins of four are shown as 3/4, one short of the target. A target of 0 falls back to the
    // profile's wins per reward, which is also 0 here and so becomes 1; three wins of one then
    // show as 0/1. The third faction has no entry and gets the same text.
    profile.factionTokenProgress = {{21, "", 9, 4}, {22, "", 3, 0}};
    const auto text = [&](int index) {
        return FactionStatus::ProgressText(FactionStatus::ResolveTokenProgress(&profile, FactionSpecs::All()[index]));
    };
    EXPECT_EQ(text(0), "VALOR MARK  3/4 WINS");
    EXPECT_EQ(text(1), "GRAVE OATH  0/1 WINS");
    EXPECT_EQ(text(2), "DAWN SEED  0/1 WINS");
}

TEST(FactionSafeArea, CutoutsWidenTheSidesWithinALimit) {
    const Vec2 screen{2000, 1000};
    const Rect whole{0, 0, 2000, 1000};
    // A rectangle that starts outside the screen is not believed, and the whole screen is used.
    EXPECT_EQ(FactionSafeArea::ResolveSafeArea(screen, {-5, 0, 2000, 1000}), whole);
    // The first cutout reaches 80 in from the left and, with a margin of 10, moves the edge to 90.
    // The second touches neither side and changes nothing.
    EXPECT_EQ(FactionSafeArea::ResolveSafeArea(screen, whole, {{0, 400, 80, 200}, {900, 960, 200, 40}}),
              (Rect{90, 0, 1910, 1000}));
    // This cutout covers the whole right half, but the edge gives way by no more than 480 of the
    // 2000 and stops at 1520.
    EXPECT_NEAR(FactionSafeArea::ResolveSafeArea(screen, whole, {{1000, 0, 1000, 50}}).Right(), 1520, 0.01);
}

class FactionSelect : public test::StageMapTest {
protected:
    // A player who has won a faction battle is past the introduction.
    void OpenAsVeteran() {
        // Both must be set before the scene loads: the screen stays locked until 4-10 is cleared,
        // and without the first victory the introduction would start over it.
        ClearStoryThrough(4);
        profile->factionFirstVictoryTokenClaimed = true;
        Show();
    }
    void Show() {
        game.Load(kScene);
        game.Wait(0.5);
    }

    // Diza stands between the screen's title and the banners.
    void ExpectTheBannerStepLeavesTheScreenInView() {
        const Rect dialog = Scenes::Find("Dialog")->WorldRect();
        for (const char* name : {"Button_Back", "FactionCard_ELVES"})
            EXPECT_FALSE(dialog.Overlaps(Scenes::Find(name)->WorldRect())) << name;
        // The title's box is taller than its line.
        const Widget title = Scenes::Find("Text_Title");
        const Rect line = Rect::FromCenter(title->WorldRect().Center(),
                                           {title->WorldRect().width, title.With<Text>().PreferredHeight()});
        EXPECT_FALSE(dialog.Overlaps(line));
    }

    // As a fixture member it listens before the scene loads, so counts include what the screen
    // reports while opening.
    test::TrackedEvents events;
};

TEST_F(FactionSelect, EntersOnlyAFactionOfWhichAHeroIsOwnedAndComesBackToIt) {
    OpenAsVeteran();
    EXPECT_TRUE(Sees("RECRUIT A HUMAN HERO"));
    Shot("factions_no_hero");
    game.Run("tap @EnterCampaignButton \n wait 1");
    EXPECT_EQ(Scenes::ActiveName(), kScene);

    // The label and the card pick the same faction, so the second tap repeats a choice already
    // made and must not be reported again.
    game.Run("tap ELVES \n tap @FactionCard_ELVES");
    EXPECT_EQ(events.Count("faction_campaign_selected"), 1);
    Shot("factions_elves");
    game.Run("tap \"ENTER ELVES CAMPAIGN\" \n until-scene StageSelect 2 \n wait 0.5");
    EXPECT_EQ(CampaignContext::SelectedChapter()->chapterNumber, 23);
    EXPECT_EQ(events.Last("faction_campaign_entered")["hero_id"], "Diza");

    // Coming back from the map keeps the elves selected; without that the screen would ask for a
    // human hero again, as it did at first.
    game.Run("tap @Button_Back \n until-scene QV_FactionSelect_Pro 2 \n wait 0.5");
    EXPECT_TRUE(Sees("ENTER ELVES CAMPAIGN"));
    game.Run("tap @Button_Back \n until-scene QV_GameModes_Pro 2");
}

TEST_F(FactionSelect, TheButtonNamesTheFirstThingInTheWay) {
    server->offline = false;
    Show();
    EXPECT_TRUE(Sees("FACTION ACCESS TEMPORARILY UNAVAILABLE"));
    Shot("factions_unavailable");
    // The closed service outranks the locked story, so the 4-10 message can appear only once the
    // flag is on. The publish call is what makes the open screen read the changed profile.
    profile->factionCampaignEnabled = true;
    GameServices::Instance()->PublishAuthoritativeProfileApplied();
    game.Wait(0.1);
    EXPECT_TRUE(Sees("CLEAR MAIN CAMPAIGN 4-10 TO UNLOCK"));
    EXPECT_EQ(events.Last("faction_war_orders_refreshed")["action"], "deferred");
}

TEST_F(FactionSelect, TheCountdownTicksAndEverythingFitsAnyScreen) {
    profile->factionOrders = 2;
    profile->nextFactionOrderUtc = Clock::UtcNow().AddSeconds(3600).ToIso();
    OpenAsVeteran();
    // Half a second has passed since loading, so just under an hour is left and the minutes round
    // down to 59. After 62 more seconds it is 58.
    EXPECT_TRUE(Sees("NEXT ORDER IN 00:59"));
    game.Wait(62);
    EXPECT_TRUE(Sees("NEXT ORDER IN 00:58"));

    for (const WindowSize size : {WindowSize{1024, 768}, WindowSize{2400, 1080}}) {
        game.Resize(size);
        // The screen weighs its width and its height alike.
        const Canvas& canvas = *Scenes::Find(kCanvas)->GetComponent<Canvas>();
        // The factor is the geometric mean of both ratios: 1024x768 gives the root of 0.533 *
        // 0.711, about 0.616, and 2400x1080 the root of 1.25, about 1.118.
        EXPECT_NEAR(canvas.ScaleFactor(), std::sqrt(size.width / 1920.0 * (size.height / 1080.0)), 1e-4) << size.width;
        game.Run("wait 0.2 \n tap DWARFS");
        EXPECT_TRUE(Sees("RECRUIT A DWARF HERO"));
        game.Tap("HUMANS");
        EXPECT_TRUE(Sees("RECRUIT A HUMAN HERO"));
        Shot(fmt::format("factions_{}", size.width));
    }
}

TEST_F(FactionSelect, ANarrowSafeAreaFoldsTheTitleAndShrinksTheResources) {
    game.Resize({1150, 1080});
    OpenAsVeteran();
    // These references outlast the resizes below because the scene is laid out again, not
    // reloaded.
    const Node& title = *Scenes::Find("Canvas_FactionCampaignSelect/SafeRoot/TopBar/Button_Back/Text_Title");
    const Node& resources = *Scenes::Find("Canvas_FactionCampaignSelect/SafeRoot/TopBar/ResourceBar");
    EXPECT_EQ(title.GetComponent<Text>()->GetText(), "CHOOSE A\nFACTION");
    // The bar keeps its share of the screen's height: a canvas unit is smaller than the height's 1080th here.
    const float heightScale = 1 / Scenes::Find(kCanvas)->GetComponent<Canvas>()->ScaleFactor();
    // At 1150x1080 the canvas factor is the root of 1150 / 1920, about 0.774, so its inverse is
    // 1.292 and the bar's scale comes to 0.68 * 1.292, about 0.879.
    EXPECT_NEAR(resources.Scale().x, 0.68f * heightScale, 1e-4);
    EXPECT_NEAR(Scenes::Find(kTopBar)->WorldRect().height, 130, 0.5);
    EXPECT_FALSE(Canvas::VisibleRect(title).Overlaps(Canvas::VisibleRect(resources)));
    Shot("factions_1150");
    game.Resize({1000, 1080});
    game.Wait(0.2);
    EXPECT_FALSE(title.IsActive());
    const Rect cards = Canvas::VisibleRect(*Scenes::Find("Canvas_FactionCampaignSelect/SafeRoot/Content/FactionCards"));
    EXPECT_GE(cards.Left(), 0);
    EXPECT_LE(cards.Right(), 1000);
    Shot("factions_1000");
    // Growing again must undo both steps, which shows that the plan is made afresh from each size
    // and not from the last layout.
    game.Resize({1920, 1080});
    game.Wait(0.2);
    EXPECT_EQ(title.GetComponent<Text>()->GetText(), "CHOOSE A FACTION");
    EXPECT_FLOAT_EQ(resources.Scale().x, 1);
    EXPECT_NEAR(Scenes::Find(kTopBar)->WorldRect().height, 130, 0.5);
}

TEST_F(FactionSelect, OnASquarerScreenTheIntroductionLeavesTheTitleInView) {
    Prefs::SetBool("tut_legacy_chain", true);
    // The first-victory flag stays unset, since the introduction is meant for players who have not
    // won a faction battle yet.
    ClearStoryThrough(4);
    game.Resize({1024, 768});
    Show();
    game.Run("until-text \"4 shared WAR ORDERS\" 5 \n wait 1 \n tap \"4 shared\" \n until-text \"Choose a banner\" 5 "
             "\n wait 1");
    Shot("factions_intro_2_1024");
    ExpectTheBannerStepLeavesTheScreenInView();
}

TEST_F(FactionSelect, ARefreshThatOutlivesTheScreenReportsNothing) {
    server->offline = false;
    server->snapshots.Hang();
    Show();
    // Without a fetch under way the missing event at the end would prove nothing, so the test
    // stops here if none was started.
    ASSERT_EQ(server->snapshots.Calls(), 1);
    // Opening a map replaces the selection scene while its request still hangs; the answer then
    // arrives for a screen that is gone.
    Open(Story(1));
    server->snapshots.Release(nullptr);
    game.Wait(0.5);
    EXPECT_EQ(events.Count("faction_campaign_selector_opened"), 1);
    EXPECT_EQ(events.Count("faction_war_orders_refreshed"), 0);
}

TEST_F(FactionSelect, TheIntroductionLeadsToAnOwnedFactionsMap) {
    Prefs::SetBool("tut_legacy_chain", true);  // or it would wait for a second session
    ClearStoryThrough(4);
    Show();
    game.Run("until-text \"4 shared WAR ORDERS\" 5 \n wait 3");
    EXPECT_TRUE(Sees("ENTER ELVES CAMPAIGN"));
    Shot("factions_intro_1");
    game.Run("tap \"4 shared\" \n until-text \"Choose a banner\" 5 \n wait 3");
    Shot("factions_intro_2");
    ExpectTheBannerStepLeavesTheScreenInView();
    // The humans have no owned hero, so this tap neither changes the selection nor moves the
    // introduction on. The elves' card does.
    game.Run("tap @FactionCard_HUMANS \n wait 1");
    EXPECT_TRUE(Sees("ENTER ELVES CAMPAIGN"));
    game.Run("tap @FactionCard_ELVES \n until-text \"first Faction victory\" 5 \n wait 4");
    Shot("factions_intro_3");
    game.Run("tap \"first Faction\" \n until-text \"elite content\" 5 \n wait 3");
    Shot("factions_intro_4");
    game.Run("tap @EnterCampaignButton \n until-scene StageSelect 2");
    EXPECT_FALSE(TutorialPopup::IsShowingSequence("faction_campaign_intro"));
}

using FactionJourney = test::GameTest;

TEST_F(FactionJourney, TheElvesCampaignOffersOnlyElvesAndAWinOpensTheNextStage) {
    Boot();
    game.UntilScene("Battle");
    const auto profile = GameServices::Player();
    // The game boots into a battle. Marking the tutorial as finished and clearing four chapters
    // lets the journey start from the mode menu with factions open.
    profile->tutorialComplete = true;
    profile->tutorialStep = TutorialState::STEP_COMPLETE;
    profile->clearedStages = {"1-10", "2-10", "3-10", "4-10"};
    profile->ownedHeroes = test::MakeProfile({"Archer_01", "Paladin_01", "Zure", "Garrik"})->ownedHeroes;
    // The battle is really fought, on AUTO, so the squad needs levels high enough to win it within
    // the 300 seconds allowed.
    for (OwnedHeroData& hero : profile->ownedHeroes) hero.level = 60;

    game.Run(R"(load QV_GameModes_Pro
                wait 1
                tap @ModeTab_Factions
                tap Enter
                until-scene QV_FactionSelect_Pro 5
                wait 1
                until-text FULL 1
                tap ELVES
                tap @EnterCampaignButton
                until-scene StageSelect 5
                wait 1
                tap @Stage_1
                wait 1
                tap @BattleButton
                until-scene HeroSelect 5
                wait 1
                tap @LeaderSlot
                wait 1)");
    EXPECT_FALSE(Sees("Duzoror"));
    // Garrik is owned, as set above, so his absence comes from the faction filter and not from a
    // missing hero.
    EXPECT_FALSE(Sees("Garrik"));
    game.Run(R"(tap Diza
                wait 1
                tap @SquadSlot1
                wait 1
                tap Zure
                wait 1
                tap @BattleButton
                until-scene Battle 10
                wait 4
                tap AUTO
                until-text CONTINUE 300)");
    EXPECT_TRUE(FactionCampaignProgression::IsStageUnlocked(*profile, 23, 2));
    game.Wait(2.2);
    EXPECT_TRUE(Sees("+1 DAWN SEED • NEXT 1/4 WINS"));
    Shot("factions_victory");

    game.Run("load QV_FactionSelect_Pro \n wait 0.6");
    // The orders were FULL before the battle, so 3 / 4 shows that the victory spent one. The next
    // is just under six hours away, and the token count matches the one on the victory screen.
    for (const char* text : {"3 / 4", "NEXT ORDER IN 05:59", "DAWN SEED  1/4 WINS"}) EXPECT_TRUE(Sees(text));
}

}  // namespace
}  // namespace qv
