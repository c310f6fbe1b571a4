/*
 * Checks which modes and chapters the game modes hub opens, what it says about the locked ones and
 * which rewards it promises. Most tests sign in an offline profile with a chosen number of cleared
 * chapters, load the hub and then tap through it as a player would. They judge it by the texts on
 * screen, the active scene and the chapter left in CampaignContext. The reward rules are also
 * called directly, and an older card deck and a mock-up controller are tried at the end.
 */
#include <gtest/gtest.h>

#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "engine/scene/scenes.h"
#include "menu/game_modes/hub_rewards.h"
#include "menu/game_modes/qv_game_modes_pro_menu_controller.h"
#include "menu/prototype/game_modes_menu_controller.h"
#include "support/builders.h"
#include "support/game_test.h"
#include "support/scripted_backend.h"
#include "support/test_account.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

class GameModesHub : public test::GameTest {
protected:
    // Clears all ten stages of each chapter with three stars, so 1 stores 1-1 to 1-10 and 0 stores
    // nothing. The account is signed in before the scene loads, so that the hub is built from this
    // profile.
    void Open(int chaptersCleared, const std::string& scene = "QV_GameModes_Pro") {
        const auto profile = test::MakeProfile({"Archer_01"});
        profile->tutorialComplete = true;
        for (int chapter = 1; chapter <= chaptersCleared; ++chapter) {
            for (int stage = 1; stage <= 10; ++stage)
                profile->ApplyVerifiedStageProgress(fmt::format("{}-{}", chapter, stage), 3);
        }
        const auto backend = std::make_shared<test::ScriptedBackend>();
        backend->offline = true;
        test::SignIn(backend, profile);
        // Empty scenes are enough here, as the tests ask only which scene was entered.
        for (const char* name : {"StageSelect", "Campaign"}) Scenes::Register(name, [] {});
        game.Load(scene);
        test::StepFrames(3);
    }
};

TEST_F(GameModesHub, OpensAtTheHighestOpenChapterAndEntersIt) {
    Open(1);
    EXPECT_TRUE(Sees("Chapter 2"));
    game.Tap("@ChapterSelector/Next");
    EXPECT_TRUE(Sees("Clear Chapter 2 • Stage 10 to unlock"));
    Shot("hub_locked_chapter");
    // The locked Enter says what opens the chapter, as the chapter's map does, and goes nowhere.
    game.Tap("LOCKED");
    EXPECT_TRUE(Sees("Clear the chapter before this one first."));
    EXPECT_EQ(Scenes::ActiveName(), "QV_GameModes_Pro");
    // Two steps back from the locked chapter 3 reach chapter 1, which is cleared and has its stars
    // unclaimed.
    game.Run("wait 3 \n tap @ChapterSelector/Previous \n tap @ChapterSelector/Previous");
    EXPECT_TRUE(Sees("!")) << "chapter 1 has stars to claim";
    Shot("hub_campaign");

    game.Run("tap Enter \n until-scene StageSelect 2");
    EXPECT_EQ(CampaignContext::SelectedChapter()->chapterNumber, 1);
    // The hub leaves its own name behind, so that the stage map can lead back to it.
    EXPECT_EQ(CampaignContext::StageSelectReturnSceneName(), "QV_GameModes_Pro");
}

TEST_F(GameModesHub, ExplainsEveryLockedMode) {
    Open(0);
    for (const auto& [tab, note] : {std::pair{"Arena", "Clear Chapter 2 • Stage 10 to unlock Arena."},
                                    {"Dungeons", "Clear Chapter 3 • Stage 10 to unlock Dungeons."},
                                    {"Factions", "Clear Chapter 4 • Stage 10 to unlock Factions."}}) {
        game.Tap(fmt::format("@ModeTab_{}", tab));
        EXPECT_TRUE(Sees(note));
        Shot(fmt::format("hub_{}", tab));
        // Its locked Enter tells the same note again on a tap.
        EXPECT_FALSE(Toast::IsShowing());
        // No toast may be showing before this tap, or the check after it would prove nothing. The
        // wait at the end of the round clears the toast for the next mode.
        game.Tap("LOCKED");
        EXPECT_TRUE(Toast::IsShowing());
        EXPECT_EQ(Scenes::ActiveName(), "QV_GameModes_Pro");
        game.Wait(4);
    }
    // Raid needs no cleared chapter: even this new player gets in.
    game.Run("tap @ModeTab_Raid \n tap Enter \n wait 1");
    Shot("hub_raid");
    EXPECT_EQ(Scenes::ActiveName(), "GuildRaid");
}

TEST_F(GameModesHub, TheSecondDungeonStaysLockedWithoutLockingTheFirst) {
    Open(3);
    // The first dungeon is selected beforehand, so that Next leads from it to the second one.
    CampaignContext::SelectChapter(ChapterData::Load("Assets/Data/Chapters/Chapter_Dungeon_SunkenSun.asset"));
    game.Run("tap @ModeTab_Dungeons \n tap @ChapterSelector/Next");
    EXPECT_TRUE(Sees("Clear Chapter 9 • Stage 10 to unlock"));
    game.Run("tap @ChapterSelector/Previous \n tap Enter \n until-scene StageSelect 2");
    // Dungeons are numbered among the chapters, and the first of them is 10, not 1.
    EXPECT_EQ(CampaignContext::SelectedChapter()->chapterNumber, 10);
}

TEST_F(GameModesHub, EveryModePromisesRewardsFromTheGamesData) {
    Open(0);
    for (const HubMode& mode : Scenes::FindComponent<QVGameModesProMenuController>()->modes) {
        // A mode without chapters is asked with a null chapter, the others with their last one.
        const auto slots = HubRewardsFor(mode, mode.chapters.empty() ? nullptr : &mode.chapters.back());
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(slots[i].icons.empty()) << mode.id << " slot " << i;
        if (mode.Is("dungeons")) EXPECT_EQ(slots[2].icons.size(), 4u);
    }
}

TEST_F(GameModesHub, AModesOwnIconsNeverPromiseWhatAChapterDoesNotDrop) {
    // The mode has an icon for all four slots, while its chapter names no drops. As "dungeons" its
    // fourth slot must stay empty in spite of that icon; under another id the same slot shows it.
    HubMode mode{.id = "dungeons", .rewardIcons = std::vector<std::string>(4, "icon/gem"), .chapters = {{.number = 1}}};
    EXPECT_TRUE(HubRewardsFor(mode, &mode.chapters[0])[3].icons.empty());
    mode.id = "festival";
    EXPECT_EQ(HubRewardsFor(mode, &mode.chapters[0])[3].icons.size(), 1u);
}

TEST_F(GameModesHub, TheOlderCardDeckStillLeadsToTheModes) {
    Open(0, "GameModes");
    EXPECT_TRUE(Sees("ROULETTE"));
    Shot("mode_deck");
    game.Run("tap @ModeCard_Campaign \n until-scene Campaign 2");
}

TEST_F(GameModesHub, TheMockUpOnlyLogsItsChoice) {
    auto& mockUp = Widget::Overlay("Canvas", 0).AddTemplate("GameModesBody").With<prototype::GameModesMenuController>();
    // The chapter numbers skip from 1 to 7 so that the log shows the chapter's own number: by
    // position, the second would be 2.
    mockUp.modes = {{.id = "story", .displayName = "Story", .chapters = {{.number = 1}, {.number = 7}}},
                    {.id = "war", .displayName = "War", .lockNote = "Not yet"}};
    game.Run("wait 0.1 \n tap @Next \n tap Enter");
    EXPECT_TRUE(test::WasLogged("Enter mode: story chapter 7"));
    // The lock is set while the mock-up is running, and its Enter must then show the mode's note
    // and log nothing.
    mockUp.SetLocked("war", true);
    game.Run("tap War \n tap @EnterButton");
    EXPECT_TRUE(Sees("Not yet"));
    EXPECT_FALSE(test::WasLogged("Enter mode: war"));
}

}  // namespace
}  // namespace qv
