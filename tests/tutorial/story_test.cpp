/*
 * Plays cutscenes, the story log, hero backstories and a quest chain in a signed-in game, driven
 * by taps, the back key and direct calls. The cutscene tests hand over one callback that counts
 * endings, since the campaign goes on from it whether a sequence ran out, was skipped or could not
 * be found. Seen marks, cleared stages and quest progress build up within a test, so the order of
 * its calls matters.
 */
#include "app/global_escape_handler.h"
#include "campaign/campaign_context.h"
#include "core/definitions/hero_database.h"
#include "engine/scene/scenes.h"
#include "events/boss/boss_context.h"
#include "events/boss/boss_database.h"
#include "support/signed_in_game_test.h"
#include "support/tracked_events.h"
#include "tutorial/story/dialog_player.h"
#include "tutorial/story/dialog_sequence.h"
#include "tutorial/story/hero_backstory.h"
#include "tutorial/story/hero_backstory_popup.h"
#include "tutorial/story/story_log_popup.h"
#include "tutorial/story/story_progress.h"
#include "tutorial/story/story_trigger.h"
#include "tutorial/story/zirezo_quest_chain.h"

namespace qv {
namespace {

class StoryTest : public test::SignedInGameTest {
protected:
    test::TrackedEvents events;
    int endings = 0;
    Action countEnding = [this] { ++endings; };
};

TEST_F(StoryTest, EveryKnownSequencePlaysToItsEnd) {
    for (const auto sequences : {StoryProgress::ChapterIntros(), StoryProgress::BossEncounters()}) {
        for (const StoryProgress::KnownSequence& sequence : sequences) {
            StoryTrigger::PlayById(sequence.id, countEnding);
            // The limit of ten taps keeps a sequence that never ends from hanging the run; the
            // checks after it fail instead.
            for (int taps = 0; DialogPlayer::IsPlaying() && taps < 10; ++taps) game.Tap("960,300");
            EXPECT_TRUE(StoryProgress::HasSeen(sequence.id)) << sequence.id;
        }
    }
    // One ending for each sequence in the two lists together, so a sequence added to either
    // changes this total.
    EXPECT_EQ(endings, 18);
}

TEST_F(StoryTest, ALineMovesOnByItselfUnlessTheSkipQuestionIsOpen) {
    const DialogSequence sequence{.sequenceId = "timed",
                                  .lines = {{.text = "First", .autoAdvanceSeconds = 1},
                                            {.text = "Second", .autoAdvanceSeconds = 1},
                                            {.text = "Third"}}};
    Time::SetScale(0);
    DialogPlayer::Play(&sequence, countEnding);
    // At a time scale of 0 the line still moves on after 1 second, so its timer does not follow
    // game time. The 2 seconds spent with the skip question open would be enough to reach "Third",
    // yet "Second" must still be there after Cancel.
    game.Run("wait 1.1 \n tap \"SKIP X\" \n wait 2");
    Shot("skip");
    game.Tap("Cancel");
    EXPECT_TRUE(Sees("Second"));
    game.Run("tap \"SKIP X\" \n tap @Btn_Skip");
    EXPECT_EQ(events.Last("story_dialog")["action"], "skipped");
    // Lines count from zero, so the skip is reported on "Second".
    EXPECT_EQ(events.Last("story_dialog")["line_index"], 1);
    EXPECT_TRUE(StoryProgress::HasSeen("timed"));
    EXPECT_EQ(endings, 1);
}

TEST_F(StoryTest, TheBackKeyClosesTheLogAndAsksToSkipACutscene) {
    GlobalEscapeHandler::EnsureInstance("GlobalEscapeHandler");
    StoryLogPopup::Show();
    ASSERT_TRUE(Sees("STORY LOG"));
    game.Run("back \n wait 0.2");
    EXPECT_FALSE(game.Sees("STORY LOG"));

    const DialogSequence sequence{.sequenceId = "keyed", .lines = {{.text = "First"}, {.text = "Second"}}};
    DialogPlayer::Play(&sequence, countEnding);
    // The first press opens the question and the next one closes it again. Neither ends the
    // sequence, so the callback must not have run.
    game.Run("back \n wait 0.2");
    EXPECT_TRUE(Sees("Skip cutscene?"));
    game.Run("back \n wait 0.2");
    EXPECT_FALSE(game.Sees("Skip cutscene?"));
    EXPECT_TRUE(Sees("First"));
    EXPECT_EQ(endings, 0);
}

TEST_F(StoryTest, TheCampaignGoesOnWhenNoStoryPlays) {
    EXPECT_FALSE(StoryTrigger::TryPlayChapterIntro(2, countEnding));
    EXPECT_FALSE(StoryTrigger::TryPlayBossDialog(2, 10, countEnding));
    StoryTrigger::PlayById("lost", countEnding);
    // All three calls run the callback although nothing plays. A caller that gets false must
    // therefore not go on by itself as well, or the campaign would move on twice.
    EXPECT_EQ(endings, 3);
    EXPECT_TRUE(test::WasLogged("Missing sequence: lost"));
}

TEST_F(StoryTest, TheLogScrollsToItsLastBossAndReplaysIt) {
    StoryProgress::MarkSeen("boss_pyralis");
    StoryLogPopup::Show();
    EXPECT_FALSE(game.Sees("Pyralis"));
    // The entry starts below the visible part of the list, so the log has to be dragged up before
    // its REPLAY can be tapped.
    for (int i = 0; i < 4; ++i) game.Drag("@Scroll", {0, -350});
    game.Wait(1);
    Shot("log");
    game.Tap("REPLAY");
    Shot("dialog");
    EXPECT_FALSE(Scenes::Find("StoryLogPopup"));
    EXPECT_TRUE(Sees("I was the first fire"));
}

TEST_F(StoryTest, BackstorySectionsOpenWithLevelAndCampaignAndStayOpen) {
    const HeroData* diza = HeroDatabase::GetById("Archer_01");
    const std::vector<BackstorySection> sections = {{"Ash", "Always open.", ""},
                                                    {"Arrows", "Opens with her level.", "Raise Diza to level 30."},
                                                    {"", "Opens with the campaign.", ""}};
    DataAssets::Provide("Story/Backstories/Backstory_Diza", HeroBackstory{"Archer_01", "The last warden", sections});
    // Opens the popup at the given level and counts the section bodies that can be read, then
    // closes it so that the next call starts afresh.
    const auto readable = [&](int level) {
        HeroBackstoryPopup::Show(diza, level);
        game.Wait(0.1);
        Shot(fmt::format("backstory{}", level));
        int count = 0;
        for (const BackstorySection& section : sections) count += game.Sees(section.body);
        game.Tap("@Close");
        return count;
    };
    // None of these stages opens the third section: at level 29 one body shows, at level 30 two.
    // Clearing 7-10 adds the third, and the count of 3 at level 1 shows that the section opened at
    // level 30 is remembered, so that call has to come last.
    profile->clearedStages = {"6-10", "10-10", "Hard_9-10"};
    EXPECT_EQ(readable(29), 1);
    EXPECT_EQ(readable(30), 2);
    profile->clearedStages.push_back("7-10");
    EXPECT_EQ(readable(1), 3);

    const HeroData stranger = test::MakeHero("Nobody");
    HeroBackstoryPopup::Show(&stranger, 1);
    EXPECT_TRUE(Sees("No story has been written for Nobody"));
}

TEST_F(StoryTest, EveryShippedBackstoryBelongsToItsHero) {
    for (const HeroData* hero : HeroDatabase::AllHeroes()) {
        // Heroes without a backstory are passed over. The story is looked up by the hero's shown
        // name but has to carry the hero's id.
        if (const HeroBackstory* story = HeroBackstory::LoadFor(hero->heroName)) EXPECT_EQ(story->heroId, hero->name);
    }
}

TEST_F(StoryTest, TheQuestCountsOnlyTheWinsThatItsStepAsksFor) {
    // Wins add up on the shared profile, so each expectation starts from the step the one before
    // it reached. Thirty wins move the quest on by a single step, and the next step waits for the
    // right party or boss to be chosen first.
    const auto stepAfter = [&](int wins) {
        for (int i = 0; i < wins; ++i) ZirezoQuestChain::OnBattleWon();
        return ZirezoQuestChain::GetCurrentStep(*profile);
    };
    profile->clearedStages = {"9-10"};
    EXPECT_EQ(stepAfter(1), 0);
    ZirezoQuestChain::ZirezoArenaExclusive = false;
    EXPECT_EQ(stepAfter(19), 1);
    EXPECT_EQ(stepAfter(30), 2);
    CampaignContext::SetParty("Archer_01", "Seraphine", "");
    EXPECT_EQ(stepAfter(30), 3);
    BossContext::Select(BossDatabase::GetById("IceGolem"), 1);
    EXPECT_EQ(stepAfter(30), 4);
    BossContext::Select(BossDatabase::GetById("RedDragon"), 1);
    EXPECT_EQ(stepAfter(2), 5);
    // Stops the test before the index below if the last step granted no hero.
    ASSERT_EQ(profile->ownedHeroes.size(), 1u);
    EXPECT_EQ(profile->ownedHeroes[0].heroId, "Zirezo");
}

}  // namespace
}  // namespace qv
