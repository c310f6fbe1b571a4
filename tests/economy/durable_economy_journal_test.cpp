/*
 * Exercises the journal that keeps economy requests in the prefs store until an answer settles
 * them. A request enters through Put and leaves through Resolve once an answer proves a commit or
 * a refusal without change; an unclear answer keeps it with a growing delay, and a request that
 * should not be retried is quarantined. The journal is static state bound to one account, so
 * BindAccount has to come before Put, and a reset followed by a new binding reads the store again.
 * The last test checks the retry and classification rules on their own, without a journal.
 */
#include "app/game_services.h"
#include "base/clock.h"
#include "economy/durable_pending_economy.h"
#include "economy/rules/economy_request_rules.h"
#include "platform/prefs.h"
#include "support/signed_in_test.h"
#include "support/test_log.h"
#include "support/test_time.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

namespace Journal = DurablePendingEconomy;
namespace Rules = EconomyRequestRules;

// The constructor binds the signed-in player, and the helpers below count on that player's id
// being "player-1".
class DurableJournal : public test::SignedInTest {
protected:
    DurableJournal() { Journal::BindAccount(profile->playerId); }

    // Follows whichever owner is bound now, so it has to be read while the intended account is
    // bound.
    static std::string Key() { return std::string(Journal::PrefsPrefix) + Journal::OwnerToken(); }
    // Flow, action and item together name what is pending. Tests that need several entries side by
    // side must pass different item ids, or the second Put is refused.
    static void PutSummon(const std::string& requestId, const std::string& itemId = "1") {
        Journal::Put("summon", "pull", itemId, requestId, R"({"requestId":")" + requestId + R"("})");
    }
    // Gives null for none and for several, so an unexpected extra entry fails the test instead of
    // being overlooked. Quarantined entries count too.
    static Journal::EntryRef Only() {
        const auto entries = Journal::Snapshot();
        return entries.size() == 1 ? entries[0] : nullptr;
    }
    // What a run that starts again finds in the store.
    static void Restart() {
        // The reset has to come first: binding the same player again without it keeps the entries
        // in memory and does not read the store.
        Journal::ResetForAccountChange();
        Journal::BindAccount("player-1");
    }
    // Writes under the token of "player-1" whichever account is bound. The journal sees the text
    // at the next Restart.
    static void Store(const std::string& text) {
        Prefs::SetString(std::string(Journal::PrefsPrefix) + Journal::OwnerTokenFor("player-1"), text);
        Prefs::Save();
    }

    test::TrackedEvents events;
};

TEST_F(DurableJournal, AnOwnerIsTheHashOfTheTrimmedIdAndABlankOneStoresNothing) {
    EXPECT_EQ(Journal::OwnerToken(), Journal::OwnerTokenFor("  player-1\t"));
    EXPECT_TRUE(Key().starts_with("durable_economy_outbox_v1_sha256:"));
    // A SHA-256 digest has 32 bytes, which makes 64 hex characters after the prefix.
    EXPECT_EQ(Key().size(), std::string("durable_economy_outbox_v1_sha256:").size() + 64);

    Journal::ResetForAccountChange();
    Journal::BindAccount("  ");
    PutSummon("r1");
    EXPECT_EQ(Journal::OwnerToken(), "");
    // The current token is empty as well, so a plain comparison would say yes. An empty token must
    // not count as an owner.
    EXPECT_FALSE(Journal::IsCurrentOwner(""));
    EXPECT_FALSE(Journal::HasPending());
    EXPECT_TRUE(Prefs::Keys().empty());
}

TEST_F(DurableJournal, ARequestIsStoredBeforeItLeavesAndNeverChangedWhilePending) {
    PutSummon("r1");
    // Putting the same request again is harmless and reports no second start, so a caller may
    // repeat it.
    PutSummon("r1");
    EXPECT_EQ(events.Count("economy_action_started"), 1);
    // Same flow, action and item under another id. Replacing r1 here would lose the id under which
    // the server may already have carried out the request.
    Journal::Put("summon", "pull", "1", "r2", "{}");
    EXPECT_TRUE(test::WasLogged("[EconomyOutbox] Refused to mutate a pending request for summon/pull."));
    EXPECT_EQ(Journal::GetPendingRequestId("summon", "pull", "1"), "r1");

    // Binding the same player again keeps what is in memory; a new run reads it back.
    Journal::BindAccount("player-1");
    Restart();
    ASSERT_TRUE(Only());
    EXPECT_EQ(Only()->payload, R"({"requestId":"r1"})");
    EXPECT_EQ(Journal::GetPending("summon", "pull")->requestId, "r1");
}

TEST_F(DurableJournal, AnswersAreClassifiedByWhatTheyProve) {
    struct Case {
        Journal::Outcome outcome;
        std::string status;
        bool kept;
    };
    // The order of the checks shows in these rows. Codes are trimmed and compared without case,
    // the message decides when the code is unknown, and reward_syncing outweighs even a committed
    // flag.
    const Case cases[] = {
        {{.committed = true}, "committed", false},
        {{.alreadyProcessed = true}, "already_processed", false},
        {{.errorCode = " NOT_ENOUGH_GEMS "}, "terminal_rejected", false},
        {{.errorCode = "daily_limit_reached"}, "terminal_rejected", false},
        {{.errorCode = "weird", .errorMessage = "Not Enough Gold left"}, "terminal_rejected", false},
        {{.committed = true, .errorCode = "reward_syncing"}, "dependency_deferred", true},
        {{.errorCode = "reward_syncing"}, "dependency_deferred", true},
        {{.errorCode = "timeout"}, "pending", true},
    };
    int serial = 0;
    for (const Case& test : cases) {
        const std::string id = "r" + std::to_string(++serial);
        // The id doubles as the item, so the cases that stay pending do not block the ones after
        // them.
        PutSummon(id, id);
        Journal::Resolve("summon", id, test.outcome);
        EXPECT_EQ(events.Last("economy_action_resolved")["status"].AsString(), test.status) << id;
        EXPECT_EQ(!Journal::GetPendingRequestId("summon", "pull", id).empty(), test.kept) << id;
    }
    // Deferral is no failure, and the deferred request is due at once.
    const auto deferred = Journal::Snapshot();
    // Five of the eight cases were settled and removed. Left are the two reward_syncing ones at 0
    // and 1 and the timeout at 2, which is the one that counts a failure.
    EXPECT_EQ(deferred[0]->retryCount, 0);
    EXPECT_TRUE(Journal::IsMutationDue(deferred[0], Clock::UtcNow()));
    EXPECT_EQ(deferred[2]->retryCount, 1);
}

TEST_F(DurableJournal, ACommitThatTheDeviceCouldNotApplyLeavesOneRepairAndLateAnswersAreRecognised) {
    PutSummon("r1");
    // The server has committed, so nothing may be sent again, but the device's profile is still
    // behind. The entry therefore turns into a repair, which counts as recoverable and not as
    // pending.
    Journal::Resolve("summon", "r1", {.committed = true, .profileSyncPending = true});
    EXPECT_FALSE(Journal::HasPending());
    ASSERT_EQ(Journal::ProjectionRepairSnapshot().size(), 1u);
    EXPECT_TRUE(Journal::HasRecoverablePending());

    // The entry is gone, but its resolution is remembered. The late answer is reported with the
    // status recorded first and does not settle anything a second time.
    Journal::Resolve("summon", "r1", {.committed = true});
    EXPECT_EQ(events.Last("economy_resolution_duplicate_ignored")["canonical_status"].AsString(),
              "committed_client_apply_pending");
    // No entry and no remembered resolution match this id, so the answer is reported as an orphan.
    Journal::Resolve("summon", "never-sent", {.errorCode = "timeout"});
    EXPECT_EQ(events.Last("economy_resolution_orphaned")["error"].AsString(), "timeout");

    Journal::CompleteProjectionRepair("summon", "r1", "", 5);
    EXPECT_EQ(events.Last("economy_projection_repair")["status"].AsString(), "applied");
    EXPECT_FALSE(Journal::HasRecoverablePending());
}

TEST_F(DurableJournal, FailuresBackOffWithinTheirRangesAndTheEighthQuarantines) {
    PutSummon("r1");
    // The base wait starts at 5 s and triples: 5, 15, 45, 135, 405. Each range is 80 to 120
    // percent of it, such as 12 to 18 for 15. From the sixth failure the base is held at 900, and
    // so is the longest wait, which leaves 720 to 900.
    const std::pair<int, int> ranges[] = {{4, 6}, {12, 18}, {36, 54}, {108, 162}, {324, 486}, {720, 900}, {720, 900}};
    for (const auto& [low, high] : ranges) {
        const DateTime now = Clock::UtcNow();
        Journal::Resolve("summon", "r1", {.errorCode = "timeout"});
        const double wait = (*DateTime::Parse(Only()->nextAttemptClientUtc) - now).TotalSeconds();
        EXPECT_GE(wait, low);
        EXPECT_LE(wait, high);
        EXPECT_FALSE(Journal::IsMutationDue(Only(), now));
    }
    // The loop used up seven failures; this eighth one quarantines instead of setting another
    // wait.
    Journal::Resolve("summon", "r1", {.errorCode = "timeout"});
    EXPECT_EQ(Only()->quarantineReason, "automatic_retry_budget_exhausted");
    EXPECT_EQ(events.Last("economy_local_request_quarantined")["retry_count"].AsInt(), 8);
    EXPECT_FALSE(Journal::HasBlockingPending());
    // The latest possible time stands for no automatic attempt at all, since the one entry is
    // quarantined.
    EXPECT_EQ(Journal::NextAutomaticRecoveryUtc(Clock::UtcNow()), DateTime::Max());
}

TEST_F(DurableJournal, AQuarantinedRequestBlocksItsKindOnlyUntilATrustedProfileIsRead) {
    Journal::Put("energy", "refill", "energy", "r1", "{}");
    // Quarantine ends the retries but leaves the outcome open, so a new request of the same kind
    // is still refused: the first one may have gone through.
    Journal::Quarantine(*Journal::GetPending("energy", "refill"), "response_identity_mismatch", "response_mismatch");
    EXPECT_TRUE(Journal::GetPending("energy", "refill"));
    Journal::Put("energy", "refill", "energy", "r2", "{}");
    EXPECT_EQ(Journal::GetPendingRequestId("energy", "refill", "energy"), "r1");

    // A trusted profile shows what the server really holds, so the doubt is over and r2 may be
    // recorded.
    GameServices::Instance()->PublishAuthoritativeProfileApplied();
    EXPECT_FALSE(Journal::GetPending("energy", "refill"));
    Journal::Put("energy", "refill", "energy", "r2", "{}");
    EXPECT_EQ(Journal::GetPending("energy", "refill")->requestId, "r2");
    // The quarantined one is still there for the record, across a restart too.
    Restart();
    ASSERT_EQ(Journal::Snapshot().size(), 2u);
    EXPECT_EQ(Journal::Snapshot()[0]->quarantineReason, "response_identity_mismatch");
}

TEST_F(DurableJournal, ARequestSentAgainAfterItsQuarantineWasSettledIsTheOneItsAnswerResolves) {
    // A sweep remembered by its dialog goes again under the id whose entry a trusted profile settled.
    const std::string payload = R"({"requestId":"r1","stageId":"3-7","count":4})";
    Journal::Put("sweep", "run", "3-7", "r1", payload);
    Journal::Quarantine(*Journal::GetPending("sweep", "run"), "automatic_retry_budget_exhausted", "timeout");
    GameServices::Instance()->PublishAuthoritativeProfileApplied();
    // The settled entry and the new one now share flow and id. The journal has to tell them apart
    // by their state and not by the id alone.
    Journal::Put("sweep", "run", "3-7", "r1", payload);
    EXPECT_TRUE(Journal::HasBlockingPending());
    // A new run keeps the one in flight live.
    Restart();
    EXPECT_TRUE(Journal::HasBlockingPending());
    EXPECT_EQ(Journal::GetPendingRequestId("sweep", "run", "3-7"), "r1");

    Journal::Resolve("sweep", "r1", {.committed = true});
    EXPECT_FALSE(Journal::HasBlockingPending());
    EXPECT_FALSE(Journal::GetPending("sweep", "run"));
    ASSERT_TRUE(Only());
    // The commit took away the live entry; the older quarantined record keeps its own reason.
    EXPECT_EQ(Only()->quarantineReason, "automatic_retry_budget_exhausted");
}

TEST_F(DurableJournal, ALoadedJournalIsNormalisedAndSavedBack) {
    // Counted back from the test clock, so the entry is eight days old whenever the test runs.
    const std::string old = Clock::UtcNow().AddDays(-8).ToIso();
    // Five entries, one case each: a sound one, a repeat of its flow and id, the same id in
    // another flow with a date that cannot be read, an empty id, and one that is eight days old.
    Store(R"({"version":1,"entries":[)"
          R"({"flow":"shop","requestId":"a","createdUtc":"2026-12-26T11:00:00.0000000Z"},)"
          R"({"flow":"shop","requestId":"a"},{"flow":"summon","requestId":"a","createdUtc":"soon"},)"
          R"({"flow":"shop","requestId":""},{"flow":"sweep","requestId":"b","createdUtc":")" +
          old + R"("}]})");
    Restart();
    const auto entries = Journal::Snapshot();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_FALSE(entries[0]->quarantined);
    EXPECT_EQ(entries[1]->quarantineReason, "duplicate_local_request_identity");
    // Identity is flow and id together, so "a" under summon is no duplicate, and an unreadable
    // date does not make an entry stale.
    EXPECT_FALSE(entries[2]->quarantined);
    EXPECT_EQ(entries[3]->quarantineReason, "missing_request_identity");
    EXPECT_EQ(entries[4]->quarantineReason, "stale_local_request_requires_review");
    const std::string stored = Prefs::GetString(Key());
    // Loading alone rewrote the version 1 text as version 2; no Put was needed.
    EXPECT_NE(stored.find(R"("version":2)"), std::string::npos);
    EXPECT_NE(stored.find(R"("resolutions":[])"), std::string::npos);
}

TEST_F(DurableJournal, AnUnreadableJournalIsSetAsideNotOverwritten) {
    Store("{\"entries\": [oops");
    Restart();
    EXPECT_TRUE(test::WasLogged("[EconomyOutbox] Ignoring unreadable journal: "));
    EXPECT_FALSE(Journal::HasPending());
    // The first Put writes a new journal under the normal key, so the broken text must have been
    // copied to its own key by then or it would be lost.
    PutSummon("r1");
    EXPECT_EQ(Prefs::GetString(Key() + ".unreadable"), "{\"entries\": [oops");
    Restart();
    EXPECT_TRUE(Only());
}

TEST_F(DurableJournal, TimesAndLeasesKeepTheRecoveryOffARequestInFlight) {
    PutSummon("r1");
    const DateTime recorded = Clock::UtcNow();
    EXPECT_TRUE(Journal::HasForegroundMutationLease(recorded));
    // A new request belongs to the caller that sent it for 15 s. The recovery may touch it from
    // second 15 on, not at 14.
    EXPECT_FALSE(Journal::IsMutationDue(Only(), recorded.AddSeconds(14)));
    EXPECT_TRUE(Journal::IsMutationDue(Only(), recorded.AddSeconds(15)));
    EXPECT_FALSE(Journal::HasForegroundMutationLease(recorded.AddSeconds(15)));

    // A recovery attempt holds the request for 45 s. Marked at 15, it is due again at 60.
    EXPECT_TRUE(Journal::MarkRecoveryAttempt(Only(), Journal::OwnerToken(), recorded.AddSeconds(15)));
    // The owner token guards against marking an entry after the account has changed; this refused
    // call leaves the time set above as it was.
    EXPECT_FALSE(Journal::MarkRecoveryAttempt(Only(), "someone-else", recorded));
    EXPECT_FALSE(Journal::IsMutationDue(Only(), recorded.AddSeconds(59)));
    EXPECT_EQ(Journal::NextAutomaticRecoveryUtc(recorded), recorded.AddSeconds(60));
    // A time further ahead than any wait is not believed.
    EXPECT_TRUE(Journal::IsMutationDue(Only(), recorded.AddSeconds(60 - 950)));

    Journal::Resolve("summon", "r1", {.errorCode = "timeout"});
    // At this time the lease would still have run for 15 s; the answer ended it early.
    EXPECT_FALSE(Journal::HasForegroundMutationLease(recorded));
}

TEST_F(DurableJournal, AnUnavailableTalentParksItsRequestUntilWoken) {
    Journal::Put("faction_talent", "upgrade", "hero|Defense|1", "t1", "{}");
    Journal::Resolve("faction_talent", "t1", {.errorCode = "feature_unavailable"});
    EXPECT_TRUE(Journal::HasPending());
    EXPECT_FALSE(Journal::HasBlockingPending());
    // Parked means no time makes it due. It still counts as pending, but it blocks nothing.
    EXPECT_FALSE(Journal::IsMutationDue(Only(), Clock::UtcNow().AddDays(1)));

    // Waking gives the request a fresh 15 s foreground grace, as if it had just been put.
    Journal::MarkActive("faction_talent", "t1");
    EXPECT_TRUE(Journal::HasBlockingPending());
    EXPECT_FALSE(Journal::IsMutationDue(Only(), Clock::UtcNow().AddSeconds(14)));
    EXPECT_TRUE(Journal::IsMutationDue(Only(), Clock::UtcNow().AddSeconds(15)));
}

TEST_F(DurableJournal, OnlyTheNewestResolutionsAreKept) {
    // Resolving r0 to r48 makes 49 resolutions, one more than the journal remembers, so r0 drops
    // out and r1 is the oldest left.
    for (int index = 0; index < 49; ++index) {
        const std::string id = "r" + std::to_string(index);
        PutSummon(id, id);
        Journal::Resolve("summon", id, {.committed = true});
    }
    Journal::Resolve("summon", "r0", {.committed = true});
    EXPECT_EQ(events.Count("economy_resolution_orphaned"), 1);
    // Still recognised, so the orphaned answer for r0 was not recorded: that would have pushed r1
    // out.
    Journal::Resolve("summon", "r1", {.committed = true});
    EXPECT_EQ(events.Count("economy_resolution_duplicate_ignored"), 1);
}

TEST(EconomyRequestRules, RetryDelaysAndWhatAnAnswerProves) {
    EXPECT_EQ(Rules::StableHash(""), 17);
    // Each character multiplies the hash by 31 and adds its code, here 17 * 31 + 97 = 624.
    EXPECT_EQ(Rules::StableHash("a"), 17 * 31 + 'a');
    for (const char* key : {"", "r1", "0123456789abcdef0123456789abcdef"}) {
        // The spread comes from the key and not from chance, so the same request and attempt get
        // the same delay each time.
        EXPECT_EQ(Rules::RetryDelaySeconds(1, key), Rules::RetryDelaySeconds(1, key));
        EXPECT_EQ(Rules::RetryDelaySeconds(7, key), Rules::RetryDelaySeconds(6, key));
    }
    // An attempt count of 0 uses the first 5 s base. The empty key hashes to 17, so the expected
    // value is 5 * 97 / 100, which is 4 in whole numbers.
    EXPECT_EQ(Rules::RetryDelaySeconds(0, ""), 5 * (80 + 17) / 100);

    EXPECT_TRUE(Rules::IsDefinitiveNoChange("NameTaken", ""));
    EXPECT_TRUE(Rules::IsDefinitiveNoChange("", "No chest is available today"));
    EXPECT_FALSE(Rules::IsDefinitiveNoChange("timeout", ""));
    // The service's refusals that change nothing end the journal's entry rather than wait through its retries.
    for (const char* code :
         {"daily_limit_reached", "attempts_remaining", "refill_unavailable", "catalog_changed", "summon_unavailable",
          "not_enough_stars", "already_bought", "invalid_item", "daily_limit", "attempts_not_empty"}) {
        EXPECT_TRUE(Rules::IsDefinitiveNoChange(code, "")) << code;
    }
    // No code and a blank message prove nothing either way, so the request has to be kept.
    EXPECT_TRUE(Rules::IsAmbiguous("", " "));
    EXPECT_TRUE(Rules::IsAmbiguous("server_busy", ""));
    // The code outranks the message: a known refusal stays one even when its text mentions a
    // timeout.
    EXPECT_FALSE(Rules::IsAmbiguous("invalid_request", "timeout"));
    EXPECT_FALSE(Rules::IsAmbiguous("guild_full", "no room"));
}

}  // namespace
}  // namespace qv
