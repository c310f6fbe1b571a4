/*
 * Checks the ladder requests other than attacks: reading pages, claiming daily rewards, saving the
 * defence team, ranking pages and syncing counters. The page parser is first called directly, then
 * through the backend, where its exception becomes a failed page. Claims keep their request id in
 * the preferences until they are granted, so the tests set or read that key around each call.
 * Ranking pages use leaderboard operations instead of cloud-script functions and are therefore
 * waited for and answered on the service itself.
 */
#include <gtest/gtest.h>

#include "backend/server/requests_fixture.h"
#include "core/records/arena_records.h"
#include "platform/prefs.h"
#include "support/test_log.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

using test::Await;

class Ladder : public test::RequestsTest {
protected:
    std::string ClaimKey() const { return PlayFabBackend::PendingLadderClaimKey(kPlayer); }
};

TEST_F(Ladder, APageKeepsOnePlacePerRowAndReadsDefaultsForWhatIsAbsent) {
    const Json row = Json::Object({{"playerId", "P7"},
                                   {"rank", 7},
                                   {"defenseHeroIds", Json::Array({"Divov", nullptr})},
                                   {"defenseGearBonuses", Json::Array({"text", Json::Object({{"hpPct", 0.1}})})}});
    // The middle entry is not an object. It stays as a null entry, so the places still match the
    // answer and a reader has to check each entry for null.
    const LadderPage page = PlayFabBackend::ParseLadderPage(Json::Object(
        {{"success", true}, {"entries", Json::Array({row, 5, row})}, {"youEntry", Json::Object({{"rank", 3}})}}));
    EXPECT_EQ(page.arenaChallengeRulesVersion, 1);
    ASSERT_EQ(page.entries.size(), 3u);
    EXPECT_EQ(page.entries[1], nullptr);
    const LadderEntry& first = *page.entries[0];
    // An absent count reads as -1, which keeps it apart from a real 0.
    EXPECT_EQ(first.attemptsRemaining, -1);
    EXPECT_EQ(first.defenseHeroIds, (std::vector<std::string>{"Divov", ""}));
    // The unreadable bonus becomes one of zeros instead of being skipped. Skipping it would move
    // the second bonus into the first slot.
    ASSERT_EQ(first.defenseGearBonuses.size(), 2u);
    EXPECT_EQ(first.defenseGearBonuses[0].hpPct, 0);
    EXPECT_FLOAT_EQ(first.defenseGearBonuses[1].hpPct, 0.1f);
    EXPECT_EQ(page.youEntry->rank, 3);

    EXPECT_TRUE(PlayFabBackend::ParseLadderPage(Json::Object({{"entries", Json::Object()}})).entries.empty());
    // A field that is present but null is not treated as absent: it throws, where an absent one
    // reads its default.
    EXPECT_THROW(
        PlayFabBackend::ParseLadderPage(Json::Object({{"entries", Json::Array({Json::Object({{"rank", nullptr}})})}})),
        std::exception);
}

TEST_F(Ladder, AnUnreadableRowFailsThePageAndALateOneTimesOut) {
    const auto page = backend->GetLadderPage(1, 20);
    ASSERT_TRUE(StepUntilSentOrDone(page));
    EXPECT_EQ(Parameter()["startRank"], 1);
    Answer(Json::Object({{"success", true}, {"entries", Json::Array({Json::Object({{"rank", nullptr}})})}}));
    const LadderPage refused = Await(page);
    EXPECT_FALSE(refused.success);
    EXPECT_TRUE(refused.errorMessage.starts_with("Parse error: ")) << refused.errorMessage;

    const auto late = backend->GetLadderPage(1, 20);
    ASSERT_TRUE(StepUntilSentOrDone(late));
    // One second past the limit of 15 seconds that the log line names.
    test::StepSeconds(16);
    EXPECT_EQ(Await(late).errorMessage, "Arena request timed out");
    EXPECT_EQ(test::TimesLogged("[PlayFab] GetLadderPage timed out after 15 seconds."), 1);
    // The call still waits at the service after the time-out, so it can be answered. The finished
    // task must keep its failure.
    Answer(Json::Object({{"success", true}}));
    EXPECT_FALSE(late.Result().success) << "the late answer never reaches the caller";
}

TEST_F(Ladder, TheDailyRewardClaimIsJournalledAndShowsOnlyWhatWasGranted) {
    // The prefix has 7 characters, so 7 + 73 = 80, which is still accepted; the next test shows
    // that 81 is not.
    Prefs::SetString(ClaimKey(), "ladder_" + std::string(73, 'a'));  // 80 characters: reused
    const test::TrackedEvents events;
    const Json reward = Json::Object({{"rank", 1}, {"gems", 400}, {"shardCount", 10}, {"granted", true}});

    const auto refused = backend->ClaimPendingLadderRewards();
    ASSERT_TRUE(StepUntilSentOrDone(refused));
    const std::string id = Parameter()["requestId"].AsString();
    EXPECT_EQ(id.size(), 80u);
    // The reward says that it was granted, but the claim as a whole failed, and that decides. The
    // id stays stored for the next try.
    Answer(Json::Object({{"success", false}, {"rewards", Json::Array({reward})}}));
    EXPECT_TRUE(Await(refused).empty()) << "a refused claim grants nothing and shows nothing";
    EXPECT_EQ(Prefs::GetString(ClaimKey()), id);

    const auto granted = backend->ClaimPendingLadderRewards();
    ASSERT_TRUE(StepUntilSentOrDone(granted));
    EXPECT_EQ(Parameter()["requestId"], id) << "the same id is sent again";
    // The entry that is not an object is skipped here, so one reward is left. Ladder pages keep a
    // null place instead.
    Answer(Json::Object({{"success", true}, {"rewards", Json::Array({reward, 5})}}));
    const std::vector<PendingLadderReward> rewards = Await(granted);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].gems, 400);
    EXPECT_FALSE(Prefs::HasKey(ClaimKey()));
    // The events were watched from before the refused claim, so these counts cover both claims.
    // The one granted reward holds gems as well as shards.
    EXPECT_EQ(events.Count("currency_earned"), 1);
    EXPECT_EQ(events.Count("item_earned"), 1);
    EXPECT_EQ(events.Count("reward_claimed"), 2);
}

TEST_F(Ladder, AStoredClaimIdOfAnotherFormIsReplacedAndALostClaimKeepsIt) {
    // One id has another prefix, the other is one character too long: 7 + 74 = 81.
    for (const std::string& stored : {std::string("reward_123"), "ladder_" + std::string(74, 'a')}) {
        Prefs::SetString(ClaimKey(), stored);
        const auto claim = backend->ClaimPendingLadderRewards();
        ASSERT_TRUE(StepUntilSentOrDone(claim));
        const std::string sent = Parameter()["requestId"].AsString();
        EXPECT_NE(sent, stored);
        EXPECT_EQ(sent.size(), 39u);
        // With no answer coming, the claim has to end by itself. The new id was stored although
        // nothing was granted.
        Lose();
        EXPECT_TRUE(Await(claim).empty());
        EXPECT_EQ(Prefs::GetString(ClaimKey()), sent) << "kept for the next claim";
    }
}

TEST_F(Ladder, TheDefenceTeamCountsOnlyForTheAccountThatSentIt) {
    const auto none = backend->SaveDefenseTeam({});
    ASSERT_TRUE(StepUntilSentOrDone(none));
    // An empty team is sent as an empty array and not left out, and no other field goes with it.
    EXPECT_EQ(Parameter(), Json::Object({{"heroIds", Json::Array()}}));
    Answer(Json::Object({{"success", true}}));
    EXPECT_TRUE(Await(none));

    const auto switched = backend->SaveDefenseTeam({"Divov"});
    ASSERT_TRUE(StepUntilSentOrDone(switched));
    // The service reports success, but for the account that has just been left, so the caller gets
    // false.
    SwitchAccount();
    Answer(Json::Object({{"success", true}}));
    EXPECT_FALSE(Await(switched));
}

TEST_F(Ladder, RankingPagesAreClampedAndMarkThePlayer) {
    const auto page = backend->GetRankingStatPage(RankingStatKind::BossKillPoints, 0, 250);
    // Leaderboard calls are not cloud-script calls, so Pending() and StepUntilSentOrDone would not
    // see them. The test counts the operation itself.
    ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(ServiceOperation::GetLeaderboard) == 1; }, 5));
    const Json sent = service->Answer(
        ServiceOperation::GetLeaderboard,
        Json::Object(
            {{"Leaderboard", Json::Array({Json::Object({{"PlayFabId", "P9"}, {"Position", 0}, {"StatValue", 90}}),
                                          Json::Object({{"PlayFabId", kPlayer}, {"Position", 1}})})}}));
    // The 250 rows asked for are cut to 100.
    EXPECT_EQ(sent,
              Json::Object({{"StatisticName", "BossKillPoints"}, {"StartPosition", 0}, {"MaxResultsCount", 100}}));
    // The player's own row is asked for with an operation of its own.
    ASSERT_TRUE(
        test::StepUntil([&] { return service->Waiting(ServiceOperation::GetLeaderboardAroundPlayer) == 1; }, 5));
    service->Answer(ServiceOperation::GetLeaderboardAroundPlayer,
                    Json::Object({{"Leaderboard", Json::Array({Json::Object({{"PlayFabId", "other"}})})}}));
    const LadderPage result = Await(page);
    ASSERT_TRUE(result.success);
    EXPECT_EQ(result.totalPlayers, 2);
    // Positions count from 0 and ranks from 1, so position 0 is rank 1.
    EXPECT_EQ(result.entries[0]->rank, 1);
    // Marked because its id is that of the signed-in player.
    EXPECT_TRUE(result.entries[1]->isYou);
    // The answer gave this row the id "other", so the mark does not come from comparing ids.
    EXPECT_TRUE(result.youEntry->isYou) << "the own row is always marked";
}

TEST_F(Ladder, ARankingSyncWithAnUnreadableCounterChangesNoCounter) {
    profile->totalMonsterKills = 5;
    profile->bossKillPoints = 6;
    const auto broken = backend->SubmitRankingStats(0, 0);
    ASSERT_TRUE(StepUntilSentOrDone(broken));
    EXPECT_EQ(FunctionName(), "SyncRankingStats");
    // The first counter is readable, but 1.5 is no whole number. Neither counter is taken over, so
    // the profile never holds half of a sync.
    Answer(Json::Object({{"success", true}, {"monsterKills", 50}, {"bossKillPoints", 1.5}}));
    EXPECT_FALSE(Await(broken));
    EXPECT_EQ(std::pair(profile->totalMonsterKills, profile->bossKillPoints), std::pair(5, 6));

    const auto synced = backend->SubmitRankingStats(0, 0);
    ASSERT_TRUE(StepUntilSentOrDone(synced));
    // An absent counter is no error: 50 is taken over and the boss points stay at 6.
    Answer(Json::Object({{"success", true}, {"monsterKills", 50}}));
    EXPECT_TRUE(Await(synced));
    EXPECT_EQ(std::pair(profile->totalMonsterKills, profile->bossKillPoints), std::pair(50, 6));
}

}  // namespace
}  // namespace qv
