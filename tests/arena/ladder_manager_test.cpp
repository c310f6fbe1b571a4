/*
 * Checks the ladder client against a scripted backend: what it caches of the player's own entry,
 * when it asks the server again, and which opponents it offers. LadderManager keeps static state
 * that outlives a test, so SetUp clears it before going online. Requests are answered at once, or
 * held with Hang and let go with Release, which lets a test switch the account or start another
 * request in between.
 */
#include <gtest/gtest.h>

#include "app/services/account_resets.h"
#include "arena/ladder_manager.h"
#include "core/records/arena_records.h"
#include "support/signed_in_test.h"
#include "support/test_log.h"
#include "support/test_time.h"

namespace qv {
namespace {

using Entries = std::vector<std::shared_ptr<LadderEntry>>;

std::shared_ptr<LadderEntry> Row(std::string id, int rank, bool you = false) {
    auto entry = std::make_shared<LadderEntry>();
    entry->playerId = std::move(id);
    entry->rank = rank;
    entry->isYou = you;
    return entry;
}

std::vector<int> Ranks(const Entries& entries) {
    std::vector<int> ranks;
    for (const auto& entry : entries) ranks.push_back(entry->rank);
    return ranks;
}

class LadderClient : public test::SignedInTest {
protected:
    void SetUp() override {
        LadderManager::ResetForAccountChange();
        GoOnline();
    }

    // State version 1 makes the entry count as the server's arena state. With 0, the rank and
    // power are taken but the attempts and wins in the profile stay as they were.
    std::shared_ptr<LadderEntry> Mine(int rank, int stateVersion = 1) {
        auto entry = Row(profile->playerId, rank, true);
        entry->arenaStateVersion = stateVersion;
        return entry;
    }

    auto& OwnEntry() { return backend->On(&IBackendService::GetMyLadderEntry); }
    auto& Candidates() { return backend->On(&IBackendService::GetArenaChallengeCandidates); }
    auto& Pages() { return backend->On(&IBackendService::GetLadderPage); }
};

TEST_F(LadderClient, CachesTheEntryAndOnlyArenaStateFromTheServer) {
    profile->pvpDailyAttacks = 2;
    profile->pvpWins = 7;
    auto plain = Mine(12, 0);
    plain->teamPower = -5;
    plain->wins = 99;
    LadderManager::CacheRank(plain);
    EXPECT_EQ(std::tuple(profile->ladderRank, profile->ladderBestRank, LadderManager::CurrentDefensePower),
              std::tuple(12, 12, 0));
    EXPECT_EQ(std::tuple(profile->pvpDailyAttacks, profile->pvpWins), std::tuple(2, 7));
    EXPECT_FALSE(LadderManager::HasAuthoritativeArenaState());

    // The rows run on the same profile, one after another. A maximum of 0 results in 5, and a
    // refill count of -1 keeps the 2 of the row before, while 0 refills is a real value and is
    // stored. Attempts are held between 0 and the maximum: 9 of 5 becomes 5, and -3 of 8 becomes
    // 0.
    const struct {
        int maxAttempts, remaining, refills, expectedMax, expectedLeft, expectedRefills;
    } cases[] = {{0, 3, 2, 5, 3, 2}, {5, 9, -1, 5, 5, 2}, {8, -3, 0, 8, 0, 0}};
    for (const auto& c : cases) {
        auto entry = Mine(7);
        entry->maxDailyAttempts = c.maxAttempts;
        entry->attemptsRemaining = c.remaining;
        entry->arenaRefillsToday = c.refills;
        entry->defenseHeroIds = {"Ada_01"};
        LadderManager::CacheRank(entry);
        EXPECT_EQ(std::tuple(profile->pvpMaxDailyAttacks, profile->pvpDailyAttacks, profile->arenaRefillsToday),
                  std::tuple(c.expectedMax, c.expectedLeft, c.expectedRefills));
    }
    EXPECT_TRUE(LadderManager::HasAuthoritativeArenaState());
    EXPECT_EQ(profile->pvpDefenseTeam, std::vector<std::string>{"Ada_01"});
}

TEST_F(LadderClient, AnUnrankedEntryKeepsTheBestRank) {
    LadderManager::CacheRank(Mine(4));
    LadderManager::CacheRank(Mine(7));
    EXPECT_EQ(std::tuple(profile->ladderRank, profile->ladderBestRank), std::tuple(7, 4));
    // Ranks of 0 and below mean unranked and change neither number, so 0 cannot pass for a best
    // rank better than 4.
    LadderManager::CacheRank(Mine(0));
    LadderManager::CacheRank(Mine(-1));
    EXPECT_EQ(std::tuple(profile->ladderRank, profile->ladderBestRank), std::tuple(7, 4));
}

TEST_F(LadderClient, ANewAccountSeesNothingOfTheOld) {
    LadderManager::CacheRank(Mine(3));
    ASSERT_TRUE(LadderManager::HasAuthoritativeArenaState());
    const int64_t generation = LadderManager::ArenaStateRefreshGeneration();
    AccountResets::ForBootRetry();
    EXPECT_EQ(std::tuple(LadderManager::CurrentRank, LadderManager::CurrentDefensePower), std::tuple(0, 0));
    EXPECT_FALSE(LadderManager::HasAuthoritativeArenaState());
    // The generation must go on rising through a reset; starting over could repeat a number handed
    // out earlier.
    EXPECT_GT(LadderManager::ArenaStateRefreshGeneration(), generation);
}

TEST_F(LadderClient, AFreshStateIsReusedForFifteenSeconds) {
    OwnEntry().Answer(Mine(5));
    EXPECT_TRUE(test::Await(LadderManager::RefreshArenaState(false)));
    test::StepSeconds(14.5);
    EXPECT_TRUE(test::Await(LadderManager::RefreshArenaState(false)));
    EXPECT_EQ(OwnEntry().Calls(), 1);
    // 14.5 + 0.6 = 15.1 seconds have now passed since the answer, just over the limit, so a second
    // request goes out.
    test::StepSeconds(0.6);
    EXPECT_TRUE(test::Await(LadderManager::RefreshArenaState(false)));
    EXPECT_EQ(OwnEntry().Calls(), 2);
}

TEST_F(LadderClient, ConcurrentFetchesShareOneAndAForcedOneWins) {
    OwnEntry().Hang();
    const auto first = LadderManager::FetchMyArenaEntry(false);
    const auto second = LadderManager::FetchMyArenaEntry(false);
    const auto forced = LadderManager::FetchMyArenaEntry(true);
    // Three callers make two requests: the unforced pair shares one and the forced call sends its
    // own. That supersedes the pair, so rank 9 is dropped for both of them and only 6 is kept.
    EXPECT_EQ(OwnEntry().Calls(), 2);
    OwnEntry().Release(Mine(9));
    OwnEntry().Release(Mine(6));
    EXPECT_EQ(test::Await(first), nullptr);
    EXPECT_EQ(test::Await(second), nullptr);
    EXPECT_EQ(test::Await(forced)->rank, 6);
    EXPECT_EQ(LadderManager::CurrentRank, 6);
}

TEST_F(LadderClient, AnAnswerForAnotherAccountIsDropped) {
    OwnEntry().Hang();
    const auto fetch = LadderManager::FetchMyArenaEntry(false);
    // The held answer now belongs to the previous account, so the fetch yields null and the rank
    // stays 0. A page reports an error message instead.
    SwitchAccount("other");
    OwnEntry().Release(Mine(2));
    EXPECT_EQ(test::Await(fetch), nullptr);
    EXPECT_EQ(profile->ladderRank, 0);
    Pages().Hang();
    const auto page = LadderManager::GetPage(1, 10);
    SwitchAccount("third");
    Pages().Release({.success = true});
    EXPECT_EQ(test::Await(page).errorMessage, "Arena account changed while loading");
}

TEST_F(LadderClient, VersionedCardsKeepTheFirstOfARankAndSkipTheUnavailable) {
    OwnEntry().Answer(Mine(60));
    LadderPage page{.success = true, .totalPlayers = 200, .arenaChallengeRulesVersion = 2, .youEntry = Mine(60)};
    // The own rank is 60 in both answers, as a difference would make the client load again. Of the
    // two rows at 48 only a counts: b does not move up while a is hidden. At most three are
    // offered, so 59 drops out when 48 returns.
    page.entries = {Row("a", 48), Row("b", 48), Row("c", 54), Row("d", 57), Row("e", 59), Row("f", 40)};
    Candidates().Answer(page);
    LadderManager::MarkAttackTargetTemporarilyUnavailable(profile->playerId, "a");
    EXPECT_EQ(Ranks(test::Await(LadderManager::GetAttackableOpponents())), (std::vector{54, 57, 59}));
    EXPECT_EQ(LadderManager::TotalPlayers, 200);

    // Another owner's mark does not hide a target; this one's lasts two minutes.
    LadderManager::MarkAttackTargetTemporarilyUnavailable("someone", "c");
    test::StepSeconds(120.5);
    EXPECT_EQ(Ranks(test::Await(LadderManager::GetAttackableOpponents())), (std::vector{48, 54, 57}));
}

TEST_F(LadderClient, FallsBackToLegacyTargetingWithTheRightWindow) {
    constexpr const char* kMalformed = "[Arena] Versioned challenge response was malformed; using legacy targeting.";
    // At rank 1 there is no one above, so the window is ranks 2 to 4; at 3 it is 1 and 2; at 10 it
    // is 5 to 9, of which three are offered. A successful answer with rules version 3, or with
    // version 2 but no entries, counts as malformed.
    const struct {
        int rank;
        LadderPage candidates;
        int start, count, offered;
        const char* warning;
    } cases[] = {
        // The arena clash runs on the test's Saturday, so the climb reaches five ranks.
        {1, {.success = false}, 2, 3, 3, nullptr},
        {3, {.success = true, .arenaChallengeRulesVersion = 3}, 1, 2, 2, kMalformed},
        {10, {.success = true, .arenaChallengeRulesVersion = 2}, 5, 5, 3, kMalformed},
    };
    for (const auto& c : cases) {
        // Without this, the entry of the previous row would still be fresh and its rank would be
        // reused.
        LadderManager::ResetForAccountChange();
        OwnEntry().Answer(Mine(c.rank));
        Candidates().Answer(c.candidates);
        LadderPage legacy{.success = true, .totalPlayers = 50};
        for (int rank = c.start; rank < c.start + c.count; ++rank)
            legacy.entries.push_back(Row(fmt::format("p{}", rank), rank));
        Pages().Answer(legacy);
        const Entries opponents = test::Await(LadderManager::GetAttackableOpponents());
        EXPECT_EQ(std::get<0>(Pages().Arguments(Pages().Calls() - 1)), c.start) << c.rank;
        EXPECT_EQ(std::get<1>(Pages().Arguments(Pages().Calls() - 1)), c.count) << c.rank;
        EXPECT_EQ(static_cast<int>(opponents.size()), c.offered) << c.rank;
        if (c.warning) EXPECT_TRUE(test::WasLogged(c.warning));
    }
}

TEST_F(LadderClient, ARankThatKeepsMovingShowsNoStaleTargets) {
    OwnEntry().Answer(Mine(20));
    // Worked out at each call: the answer names a rank one past the current one, so the two never
    // agree. The client tries twice, then offers nothing and warns once.
    Candidates().AnswerWith([this] {
        return LadderPage{
            .success = true, .arenaChallengeRulesVersion = 2, .youEntry = Mine(LadderManager::CurrentRank + 1)};
    });
    EXPECT_TRUE(test::Await(LadderManager::GetAttackableOpponents()).empty());
    EXPECT_EQ(Candidates().Calls(), 2);
    EXPECT_EQ(test::TimesLogged("[Arena] Rank kept changing while versioned opponents loaded"), 1);
}

TEST_F(LadderClient, ClaimingTheDaysRewardsStampsTheClaimForTheRankingBadge) {
    profile->pvpWins = 1;
    EXPECT_TRUE(profile->pvpLastDailyClaimUtc.empty());
    backend->On(&IBackendService::ClaimPendingLadderRewards).Answer({});
    test::Await(LadderManager::ClaimPendingRewards());
    EXPECT_TRUE(profile->pvpLastDailyClaimUtc.starts_with("2026-12-26"));
}

TEST_F(LadderClient, ADefenceThatTheArenaCannotCarryIsRefusedBeforeAnyRequest) {
    // Zure can fight in PvE only, so the save is stopped locally and the backend sees no call.
    EXPECT_FALSE(test::Await(LadderManager::SaveDefenseTeam({"Ada_01", "Zure"})));
    EXPECT_EQ(backend->On(&IBackendService::SaveDefenseTeam).Calls(), 0);
    EXPECT_TRUE(test::WasLogged("[Arena] Defense save blocked: "));
}

}  // namespace
}  // namespace qv
