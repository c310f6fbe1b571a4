/*
 * Settles offline wins against a signed-in profile and checks what each one pays and records. Win
 * builds a reply and a session, runs the settlement and returns the payout; the settlement also
 * writes drops and shards into the reply, which the tests then read from the shared answer. Each
 * test selects its stage before winning it, and changes to the profile carry over from one win to
 * the next.
 */
#include "battle/scene/settlement/offline_victory.h"

#include "base/clock.h"
#include "base/collections.h"
#include "battle_scene_fixture.h"
#include "campaign/campaign_difficulty_progression.h"
#include "core/power/hard_campaign_balance.h"
#include "core/records/battle_records.h"

namespace qv {
namespace {

class OfflineVictoryTest : public test::BattleSceneFixture {
protected:
    OfflineVictoryTest() { SignInOffline(10); }

    // An empty progressionId stands for stageId; the two differ where progress is kept under
    // another key than the stage fought. A reply that was not accepted carries no gold or XP, so
    // whatever is then paid comes from the settlement itself.
    BattlePayout Win(std::string stageId, std::string progressionId = "", int living = 3, bool accepted = true) {
        answer = {.success = accepted, .goldEarned = accepted ? 100 : 0, .xpEarned = accepted ? 10 : 0};
        const BattleSession session{stageId, progressionId.empty() ? stageId : progressionId};
        return OfflineVictory(profile, session, living, 3).Settle(answer);
    }

    BattleResult answer;
};

TEST_F(OfflineVictoryTest, OnlyTheFirstClearPaysItsBonusAndStarsNeverFall) {
    Select(ChapterData::LoadStory(3), 10);
    // The reply's 10 XP and 100 more for the first clear; the repeat below gets the 10 alone.
    EXPECT_EQ(Win("3-10", "", 2).xpEarned, 110);
    EXPECT_TRUE(Contains(profile->clearedStages, "3-10"));
    EXPECT_TRUE(Contains(answer.dropItemNames, "Diza Shard (chapter clear bonus)"));

    const BattlePayout again = Win("3-10", "", 1);
    EXPECT_EQ(again.xpEarned, 10);
    EXPECT_EQ(again.starsEarned, 1);
    EXPECT_EQ(profile->GetStarsForStage("3-10"), 2);
    EXPECT_FALSE(Contains(answer.dropItemNames, "Diza Shard (chapter clear bonus)"));
}

TEST_F(OfflineVictoryTest, TheFirstCompanionsJoinAtTheirStages) {
    profile->ownedHeroes.resize(1);
    // Stages 3 and 5 bring a hero each, 2 and 4 none; one profile goes through all four, so the
    // counts add up.
    for (const auto [stage, heroes] : {std::pair{2, 1}, {3, 2}, {4, 2}, {5, 3}}) {
        Select(ChapterData::LoadStory(1), stage);
        Win(fmt::format("1-{}", stage));
        EXPECT_EQ(Count(profile->ownedHeroes), heroes) << stage;
    }
}

TEST_F(OfflineVictoryTest, AResultThatWasNotAcceptedIsPaidFromTheStageTable) {
    Select(ChapterData::LoadStory(2), 2);
    EXPECT_GT(Win("2-2", "", 3, false).goldEarned, 0);
    EXPECT_TRUE(profile->IsStageCleared("2-2"));
}

TEST_F(OfflineVictoryTest, HardShardsComeOnceADayAndTheFirstClearTakesThatDay) {
    profile->ApplyVerifiedStageProgress("9-10", 3);
    ASSERT_TRUE(CampaignContext::TrySelectDifficulty(ContentDifficultyTier::Tier2));
    Select(ChapterData::LoadStory(1), 10);
    const auto reward = HardCampaignBalance::TryGetHeroShardReward(1, 10);
    ASSERT_TRUE(reward && reward->DailyAmount > 0);
    const auto shards = [&] {
        Win("1-10", CampaignDifficultyProgression::GetStageKey(1, 10));
        return answer.hardFirstClearShardsEarned + answer.hardDailyShardsEarned;
    };
    // Exactly the first-clear amount: a daily share on the same win would raise the sum.
    EXPECT_EQ(shards(), reward->FirstClearAmount);
    EXPECT_EQ(shards(), 0);
    Clock::Advance(TimeSpan::FromSeconds(24 * 3600));
    EXPECT_EQ(shards(), reward->DailyAmount);
    EXPECT_FALSE(profile->IsStageCleared("1-10"));
}

TEST_F(OfflineVictoryTest, TheLastDungeonStageGivesOneArtifactAndLeavesTheStoryAlone) {
    const ChapterData* crypt = ChapterData::Load("Chapters/Chapter_Dungeon_Test");
    Select(crypt, 10);
    const std::string gameplayId = fmt::format("{}-10", crypt->GameplayChapterNumber());
    const int gear = Count(profile->ownedGear);
    // The second win must add neither another artifact nor a second 10-10.
    for (int twice = 0; twice < 2; ++twice) Win(gameplayId, "10-10");
    EXPECT_EQ(Count(profile->ownedGear), gear + 1);
    EXPECT_EQ(profile->clearedStages, std::vector<std::string>{"10-10"});
}

}  // namespace
}  // namespace qv
