// The introductions that wait for a later session, and the replay, played in the real game by following the ring.
#include "app/game_services.h"
#include "base/collections.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "core/heroes/hero_talent_system.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "engine/ui/screen.h"
#include "events/boss/boss_context.h"
#include "events/boss/boss_database.h"
#include "menu/game_modes/qv_game_modes_pro_menu_controller.h"
#include "platform/prefs.h"
#include "support/game_test.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/element_onboarding.h"
#include "tutorial/energy_onboarding.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/gear_onboarding.h"
#include "tutorial/skill_onboarding.h"
#include "tutorial/tutorial_popup.h"

namespace qv {
namespace {

class ReturningPlayerTest : public test::GameTest {
protected:
    using Scenario = std::function<void(PlayerProfile&)>;

    // The first session clears these chapters and the armour, summon, shop and arena lessons. The second opens the
    // menu.
    void ComeBackAfter(int chapters, const Scenario& firstSession, const Scenario& secondSession) {
        Launch([&] {
            Boot();
            game.UntilScene("Battle");
            PlayerProfile& player = *GameServices::Player();
            for (int chapter = 1; chapter <= chapters; ++chapter) {
                for (int stage = 1; stage <= 10; ++stage)
                    player.ApplyVerifiedStageProgress(fmt::format("{}-{}", chapter, stage), 3);
            }
            FindBy(player.ownedGear, &OwnedGearData::slot, GearSlot::Boots)->level = 1;
            player.gold = 50'000;
            player.rouletteFreeSpinUsed = player.shopTutorialChestClaimed = true;
            ArenaOnboarding::MarkIntroDone();
            firstSession(player);
            test::Await(GameServices::SavePlayer());
        });
        Launch([&] {
            Boot();
            game.UntilScene("MainMenu");
            secondSession(*GameServices::Player());
        });
    }

    // The guide must still be there after the screen has settled, with its dialog clear of the target.
    void Read(const std::string& message) {
        game.UntilText(message, 10);
        game.Wait(1.5);
        Shot(fmt::format("{}_{}", testing::UnitTest::GetInstance()->current_test_info()->name(), _steps++));
        EXPECT_TRUE(Sees(message));
        if (const Node* ring = Scenes::Find("TutorialFocus")) {
            const Rect target = ring->WorldRect().Expanded(-50);
            EXPECT_FALSE(Scenes::Find("TutorialPopupCanvas/Dialog")->WorldRect().Overlaps(target)) << message;
        }
    }

    void Follow(const std::string& message) {
        Read(message);
        const Vec2 ring = Scenes::Find("TutorialFocus")->WorldRect().Center();
        game.Tap(fmt::format("{},{}", ring.x, Screen::Height() - ring.y));
    }

    void Dismiss(const std::string& message) {
        Read(message);
        game.Tap(message);
    }

    int _steps = 10;
};

TEST_F(ReturningPlayerTest, PlayOpensTheHubAtTheHighestOpenChapter) {
    ComeBackAfter(
        2, [](PlayerProfile&) {},
        [&](PlayerProfile&) {
            game.Run("wait 2 \n tap PLAY! \n until-text Volcanic 5 \n wait 1 \n tap @ModeTab_Dungeons");
            EXPECT_TRUE(Sees("Clear Chapter 3 • Stage 10 to unlock Dungeons."));
        });
}

TEST_F(ReturningPlayerTest, APointerDoesNotStandInTheWayOfTheSettingsOrTheInventory) {
    ComeBackAfter(
        3, [](PlayerProfile&) {},
        [&](PlayerProfile&) {
            Read("CRYPT OF THE DEEPHOLDS is open");
            game.Run("tap @SettingsButton \n wait 0.5");
            Shot("settings_over_pointer");
            game.Run("tap Language \n until-text Indstillinger 1 \n back");
            EXPECT_TRUE(TutorialPopup::IsShowing());
            game.Tap("INVENTORY");
            EXPECT_FALSE(TutorialPopup::IsShowing());
        });
}

TEST_F(ReturningPlayerTest, ATomeLeadsFromTheMenuToDizasUltimate) {
    const auto earnTome = [](PlayerProfile& player) {
        player.AddItem("SkillTomeRare", 1);
        Prefs::SetBool(SkillOnboarding::PendingPref, true);
    };
    ComeBackAfter(1, earnTome, [&](PlayerProfile& player) {
        for (const char* message :
             {"You've earned a Skill Tome", "Open the SKILLS tab", "her strongest skill", "to spend your Skill Tome"})
            Follow(message);
        Dismiss("Diza's ultimate just got stronger");
        EXPECT_EQ(player.GetSkillLevel("Archer_01", 2), 2);
    });
}

TEST_F(ReturningPlayerTest, TheCryptIsShownFromTheMenuToItsFirstStage) {
    ComeBackAfter(
        3, [](PlayerProfile&) {},
        [&](PlayerProfile&) {
            for (const char* message :
                 {"CRYPT OF THE DEEPHOLDS is open", "Tap the DUNGEONS tab", "descend into the Crypt"})
                Follow(message);
            Dismiss("Welcome to the Crypt");
            Follow("Start at STAGE 1");
            EXPECT_FALSE(DungeonOnboarding::IsIntroPending());
        });
}

TEST_F(ReturningPlayerTest, TheCryptsPointerWaitsWhileTheSecondDungeonIsShown) {
    // The second dungeon opens with 9-10; the factions, whose lesson would come next, stay shut.
    ComeBackAfter(
        3, [](PlayerProfile& player) { player.ApplyVerifiedStageProgress("9-10", 3); },
        [&](PlayerProfile&) {
            for (const char* message : {"CRYPT OF THE DEEPHOLDS is open", "Tap the DUNGEONS tab"}) Follow(message);
            Read("descend into the Crypt");
            game.Run("tap @ChapterSelector/Next \n until-text \"Vault of the Sunken Sun\" 2 \n wait 0.5");
            Shot("second_dungeon_without_pointer");
            EXPECT_FALSE(TutorialPopup::IsShowing());
            game.Run("tap @ChapterSelector/Previous");
            Follow("descend into the Crypt");
            Dismiss("Welcome to the Crypt");
        });
}

// The locked UPGRADE's hint, tapped while Diza's lesson stands at the top of the menu, keeps clear of her panel.
TEST_F(ReturningPlayerTest, TheLockedUpgradesHintStandsClearOfTheLessonAtEveryShape) {
    ComeBackAfter(
        3, [](PlayerProfile&) {},
        [&](PlayerProfile&) {
            for (const WindowSize size : {WindowSize{1920, 1080}, {2400, 1080}, {1024, 768}}) {
                SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
                game.Resize(size);
                Read("CRYPT OF THE DEEPHOLDS is open");
                game.Tap("UPGRADE");
                game.Wait(0.6);
                ASSERT_TRUE(Sees("Claim an artifact in the Crypt to unlock Upgrade."));
                Shot(fmt::format("upgrade_hint_beside_lesson_{}x{}", size.width, size.height));
                const Rect dialog = Scenes::Find("TutorialPopupCanvas/Dialog")->WorldRect();
                EXPECT_FALSE(Scenes::Find("Toast/ToastBubble")->WorldRect().Overlaps(dialog));
                EXPECT_TRUE(TutorialPopup::IsShowing());
                game.Wait(4);
            }
        });
}

// The event hub, opened before the Crypt's lesson could start, holds it back rather than have its ring and hand stand
// beside its panel; the lesson starts once the hub closes, and its row to the Crypt leads on to the Crypt's own lesson.
TEST_F(ReturningPlayerTest, TheCryptsLessonWaitsWhileTheEventHubIsOpen) {
    ComeBackAfter(
        3, [](PlayerProfile&) {},
        [&](PlayerProfile&) {
            game.Tap("@Hub_Events");
            game.Wait(3);
            ASSERT_TRUE(Scenes::Find("MainMenuEventHubPopup/Panel"));
            EXPECT_FALSE(TutorialPopup::IsShowing());
            Shot("event_hub_without_lesson");
            game.Back();
            Read("CRYPT OF THE DEEPHOLDS is open");
            EXPECT_FALSE(Scenes::Find("MainMenuEventHubPopup"));
        });
    Launch([&] {
        Boot();
        game.UntilScene("MainMenu");
        game.Tap("@Hub_Events");
        game.Wait(1);
        game.Tap("@DungeonWeekRow");
        game.UntilScene("StageSelect", 5);
        Dismiss("Welcome to the Crypt");
    });
}

// The pointer stays owed until the Crypt is entered, so each later session shows it again.
TEST_F(ReturningPlayerTest, TheCryptsPointerLeavesTheDungeonsDetailsAndTheHubsTabsInView) {
    const auto lookAt = [&](WindowSize size) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        game.Resize(size);
        for (const char* message : {"CRYPT OF THE DEEPHOLDS is open", "Tap the DUNGEONS tab"}) Follow(message);
        Read("descend into the Crypt");
        Shot(fmt::format("crypt_pointer_{}x{}", size.width, size.height));
        const Rect dialog = Scenes::Find("TutorialPopupCanvas/Dialog")
                                ->WorldRect()
                                .Union(Scenes::Find("TutorialPopupCanvas/Dialog/Portrait")->WorldRect());
        const QVGameModesProMenuController& hub = *Scenes::FindComponent<QVGameModesProMenuController>();
        for (const std::vector<Widget>& widgets : {hub.DetailSummary(), hub.Frame()}) {
            for (const Widget& widget : widgets) EXPECT_FALSE(dialog.Overlaps(widget->WorldRect())) << widget->Name();
        }
    };
    ComeBackAfter(3, [](PlayerProfile&) {}, [&](PlayerProfile&) { lookAt({2400, 1080}); });
    for (const WindowSize size : {WindowSize{1920, 1080}, {1024, 768}}) {
        Launch([&] {
            Boot();
            game.UntilScene("MainMenu");
            lookAt(size);
        });
    }
}

TEST_F(ReturningPlayerTest, FactionsAreShownFromTheMenuToABannersFirstStage) {
    ComeBackAfter(
        4, [](PlayerProfile&) { DungeonOnboarding::MarkIntroDone(); },
        [&](PlayerProfile&) {
            for (const char* message : {"FACTION CAMPAIGNS are open", "Tap FACTIONS", "open the War Table"})
                Follow(message);
            Dismiss("4 shared WAR ORDERS");
            Follow("Choose a banner");
            Dismiss("first Faction victory");
            Follow("elite content");
            Follow("Start at STAGE 1");
            EXPECT_EQ(FactionTalentOnboarding::TryGetCurrentStage(),
                      FactionTalentOnboarding::Stage::AwaitFirstTrustedToken);
        });
}

// ENTER opens whatever mode the hub shows, so the War Table's step gives way while the Summon or the Guild Raid is
// shown and comes back with the factions.
TEST_F(ReturningPlayerTest, TheWarTablesStepGivesWayWhileAnotherModeIsShown) {
    ComeBackAfter(
        4, [](PlayerProfile&) { DungeonOnboarding::MarkIntroDone(); },
        [&](PlayerProfile&) {
            for (const char* message : {"FACTION CAMPAIGNS are open", "Tap FACTIONS"}) Follow(message);
            for (const WindowSize size : {WindowSize{1920, 1080}, {1280, 720}}) {
                game.Resize(size);
                Read("open the War Table");
                for (const char* tab : {"Roulette", "Raid"}) {
                    game.Run(fmt::format("tap @ModeTab_{} \n wait 1", tab));
                    Shot(fmt::format("war_table_step_over_{}_{}x{}", tab, size.width, size.height));
                    EXPECT_FALSE(TutorialPopup::IsShowing()) << tab;
                }
                game.Tap("@ModeTab_Factions");
            }
            Follow("open the War Table");
            Dismiss("4 shared WAR ORDERS");
        });
}

// A veteran who has not yet fought in a faction owes their lesson. It gives way to the Orrery and comes back; left with
// a tap on Diza, or followed and come back from, it keeps out of the way, and the event hub's column with it, until the
// game starts again.
TEST_F(ReturningPlayerTest, TheFactionsLessonIsLeftOnceARunAndStaysOwed) {
    constexpr const char* kLesson = "FACTION CAMPAIGNS are open";
    const auto hubOpens = [&] {
        game.Tap("@Hub_Events");
        game.Wait(1);
        EXPECT_TRUE(Scenes::Find("MainMenuEventHubPopup/Panel"));
        game.Back();
        game.Wait(1);
    };
    const auto noLessonOnArrival = [&](const char* shot) {
        game.UntilScene("MainMenu", 10);
        game.Wait(4);
        Shot(shot);
        EXPECT_FALSE(TutorialPopup::IsShowing());
        hubOpens();
    };
    ComeBackAfter(
        4, [](PlayerProfile&) { DungeonOnboarding::MarkIntroDone(); },
        [&](PlayerProfile&) {
            Read(kLesson);
            game.Run("tap SUMMON \n wait 1");
            Shot("factions_lesson_under_the_orrery");
            EXPECT_FALSE(TutorialPopup::IsShowing());
            game.Back();
            Dismiss(kLesson);
            game.Wait(1.5);
            EXPECT_FALSE(TutorialPopup::IsShowing());
            hubOpens();
            game.Run("tap INVENTORY \n wait 1 \n back");
            noLessonOnArrival("factions_lesson_left_after_inventory");
        });
    for (const WindowSize size : {WindowSize{1920, 1080}, {1024, 768}}) {
        Launch([&] {
            Boot();
            game.Resize(size);
            game.UntilScene("MainMenu");
            Read(kLesson);
            Shot(fmt::format("factions_lesson_{}x{}", size.width, size.height));
            Follow(kLesson);
            game.UntilScene("QV_GameModes_Pro", 5);
            game.Run("wait 1 \n back");
            noLessonOnArrival(fmt::format("factions_lesson_followed_then_home_{}x{}", size.width, size.height).c_str());
            EXPECT_EQ(FactionTalentOnboarding::TryGetCurrentStage(),
                      FactionTalentOnboarding::Stage::FactionIntroPending);
        });
    }
}

// The Crypt's lesson is owed until its first stage is chosen: a tap on Diza only nudges her while PLAY is there, she
// is back at the next start, and the menu's column of offers, tournaments, events and news waits while she stands.
TEST_F(ReturningPlayerTest, TheCryptsLessonStaysOwedAcrossStartsUntilItsFirstStage) {
    constexpr const char* kLesson = "CRYPT OF THE DEEPHOLDS is open";
    ComeBackAfter(
        4, [](PlayerProfile&) {},
        [&](PlayerProfile&) {
            Read(kLesson);
            EXPECT_FALSE(Sees("OFFERS")) << "the column waits while a lesson stands";
            game.Tap(kLesson);
            game.Wait(1.5);
            EXPECT_TRUE(Sees(kLesson)) << "a tap on the box only nudges a lesson that waits for PLAY";
        });
    Launch([&] {
        Boot();
        game.UntilScene("MainMenu");
        Read(kLesson);
        Follow(kLesson);
        game.UntilScene("QV_GameModes_Pro", 5);
        game.UntilText("DUNGEONS tab", 10);
        EXPECT_TRUE(DungeonOnboarding::IsIntroPending());
    });
}

// The menu's column of offers, tournaments and events waits only while a lesson is there to be read. A player who
// leaves each lesson standing finds it stepping aside after a while, for the rest of the run, with the column back; the
// lesson is owed again at the next start.
TEST_F(ReturningPlayerTest, APlayerWhoIgnoresTheLessonsStillReachesTheEventHub) {
    const auto waitOutTheLessons = [&] {
        for (int lesson = 0; lesson < 4; ++lesson) {
            game.Wait(4);
            if (!TutorialPopup::IsShowing()) break;
            EXPECT_FALSE(Sees("OFFERS")) << "the column waits while a lesson stands";
            game.Wait(25);
            EXPECT_FALSE(TutorialPopup::IsShowing()) << "an ignored lesson steps aside";
            game.Run("tap INVENTORY \n wait 1 \n back");
            game.UntilScene("MainMenu", 10);
        }
        game.Wait(2);
        EXPECT_FALSE(TutorialPopup::IsShowing()) << "ignored lessons stay away for the run";
    };
    ComeBackAfter(
        4, [](PlayerProfile&) {},
        [&](PlayerProfile&) {
            Read("CRYPT OF THE DEEPHOLDS is open");
            waitOutTheLessons();
            Shot("event_hub_after_ignored_lessons");
            for (const char* category : {"Offers", "Tournaments", "Events", "News"}) {
                SCOPED_TRACE(category);
                game.Tap(fmt::format("@Hub_{}", category));
                game.Wait(1);
                EXPECT_TRUE(Scenes::Find("MainMenuEventHubPopup/Panel"));
                game.Back();
                game.Wait(1);
            }
        });
    Launch([&] {
        Boot();
        game.UntilScene("MainMenu");
        Read("CRYPT OF THE DEEPHOLDS is open");
    });
}

// Only the time that a lesson stands in sight counts towards its stepping aside: a player who reads the settings for a
// while over it finds it there again when they close.
TEST_F(ReturningPlayerTest, ALessonUnderAPanelDoesNotStepAsideUnseen) {
    ComeBackAfter(
        4, [](PlayerProfile&) {},
        [&](PlayerProfile&) {
            Read("CRYPT OF THE DEEPHOLDS is open");
            game.Run("tap @SettingsButton \n wait 30 \n back \n wait 2");
            EXPECT_TRUE(TutorialPopup::IsStepOnScreen()) << "the lesson stood under the settings, unseen";
            game.Wait(25);
            EXPECT_FALSE(TutorialPopup::IsShowing()) << "left standing in sight, it steps aside";
        });
}

// The two questions between stages 1-2 and 1-3, declined, keep away for the rest of the run, from the menu and the
// stage map alike, each apart from the other, and are asked again when the game starts again.
TEST_F(ReturningPlayerTest, TheQuestionsBeforeStageOneThreeDeclinedKeepAwayForTheRunOnly) {
    constexpr const char* kHandoff = "POWER UP FOR STAGE 1-3";
    constexpr const char* kContinue = "GEAR UPGRADED";
    const auto settle = [&](const char* scene) {
        game.UntilScene(scene, 10);
        game.Wait(4);
    };
    const auto menuAndMapStayQuiet = [&](const char* question) {
        CampaignContext::SelectChapter(ChapterData::LoadStory(1));
        game.Load("StageSelect");
        settle("StageSelect");
        EXPECT_FALSE(game.Sees(question)) << "on the stage map";
        game.Load("MainMenu");
        settle("MainMenu");
        EXPECT_FALSE(game.Sees(question)) << "on the menu again";
    };
    Launch([&] {
        Boot();
        game.UntilScene("Battle");
        PlayerProfile& player = *GameServices::Player();
        player.tutorialStep = 100;
        player.tutorialComplete = true;
        for (const char* stage : {"1-1", "1-2"}) player.ApplyVerifiedStageProgress(stage, 3);
        player.gold = 50'000;
        player.AddItem("UpgradeIronOre", 20);
        test::Await(GameServices::SavePlayer());
    });
    Launch([&] {
        Boot();
        settle("MainMenu");
        ASSERT_TRUE(Sees(kHandoff));
        game.Run("tap LATER \n wait 1");
        menuAndMapStayQuiet(kHandoff);
    });
    Launch([&] {
        Boot();
        settle("MainMenu");
        ASSERT_TRUE(Sees(kHandoff)) << "a new start asks again";
        game.Run("tap LATER \n wait 1");
        FindBy(GameServices::Player()->ownedGear, &OwnedGearData::slot, GearSlot::Helmet)->level = 1;
        test::Await(GameServices::SavePlayer());
        game.Load("MainMenu");
        settle("MainMenu");
        ASSERT_TRUE(Sees(kContinue)) << "declined apart from the hand-off";
        game.Run("tap \"STAY HERE\" \n wait 1");
        menuAndMapStayQuiet(kContinue);
    });
    Launch([&] {
        Boot();
        settle("MainMenu");
        EXPECT_TRUE(Sees(kContinue)) << "a new start asks again";
    });
}

TEST_F(ReturningPlayerTest, ATokenLeadsFromTheMenuToTheTalents) {
    const auto earnToken = [](PlayerProfile& player) {
        DungeonOnboarding::MarkIntroDone();
        player.factionFirstVictoryTokenClaimed = true;
        player.AddItem(HeroTalentSystem::ElvesTokenKey, 1);
    };
    ComeBackAfter(4, earnToken, [&](PlayerProfile&) {
        Follow("permanent Talents for Diza");
        Follow("Open TALENTS");
        Dismiss("One token buys");
        Follow("to confirm this path");
        Dismiss("Invest 3 ranks");
        EXPECT_EQ(FactionTalentOnboarding::TryGetCurrentStage(), FactionTalentOnboarding::Stage::Complete);
    });
}

TEST_F(ReturningPlayerTest, LowEnergyIsPointedAtOnArrival) {
    ComeBackAfter(
        1, [](PlayerProfile& player) { player.energy = 3; },
        [&](PlayerProfile& player) {
            Follow("Running low on Energy");
            game.Run("wait 0.5 \n tap CLAIM \n wait 1");
            EXPECT_GE(player.energy, player.maxEnergy);
            EXPECT_FALSE(EnergyOnboarding::FirstRefillFree());
            EXPECT_FALSE(TutorialPopup::IsShowing());
        });
}

TEST_F(ReturningPlayerTest, TheWeaknessOfARelicBossIsPointedAt) {
    ComeBackAfter(
        1, [](PlayerProfile&) {},
        [&](PlayerProfile&) {
            BossContext::Select(BossDatabase::GetById("IceGolem"), 1);
            game.Load("HeroSelect");
            Follow("is weak to one element");
            game.UntilText("ELEMENT ADVANTAGE", 2);
            EXPECT_FALSE(TutorialPopup::IsShowing());
            EXPECT_FALSE(ElementOnboarding::IsIntroPending());
        });
}

TEST_F(ReturningPlayerTest, TheReplayLeadsThroughTheFirstBattleAndOwesTheArmourLessonOnce) {
    const auto veteran = [](PlayerProfile& player) {
        player.AddItem("UpgradeIronOre", 50);
        player.energy = 0;
        EnergyOnboarding::MarkIntroDone();
    };
    ComeBackAfter(1, veteran, [&](PlayerProfile& player) {
        game.Run("wait 1 \n tap @SettingsButton \n wait 0.5");
        game.Tap("Replay Tutorial");
        game.Tap("REPLAY");
        Dismiss("Welcome to Quorvane");
        for (const char* message : {"Tap the ENEMY", "glowing SKILL", "Tap AUTO"}) Follow(message);
        game.Run("until-text CONTINUE 120 \n wait 2 \n tap CONTINUE");
        Follow("Tap STAGE 2");
        EXPECT_TRUE(player.tutorialComplete);
        EXPECT_TRUE(player.IsStageCleared("1-10"));
        player.energy = 50;
        game.Load("MainMenu");
        for (const char* message :
             {"You've collected gear", "Open the GEAR tab", "Tap a piece of GEAR", "to power up this gear"})
            Follow(message);
        Dismiss("Nicely done!");
        EXPECT_FALSE(GearOnboarding::IsPending());
    });
}

}  // namespace
}  // namespace qv
