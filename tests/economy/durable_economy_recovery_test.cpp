/*
 * Drives the recovery that replays journalled requests whose answer did not arrive. A test puts a
 * request in the journal, moves the clock past its foreground grace, scripts the backend's answer
 * and runs a pass, then reads the outcome from the journal, the profile and the tracked events.
 * Journal and recovery are static state, so the account is bound before anything is put, and an
 * account change in the middle of a pass matters. The last test checks the wake delay by itself.
 */
#include "economy/durable_economy_recovery.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/shop_records.h"
#include "core/records/summon_records.h"
#include "economy/durable_pending_economy.h"
#include "support/signed_in_test.h"
#include "support/test_log.h"
#include "support/test_time.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

namespace Journal = DurablePendingEconomy;
namespace Recovery = DurableEconomyRecovery;

// The constructor goes online because a pass sends nothing offline, and binds the journal so that
// the helpers can put entries.
class EconomyRecovery : public test::SignedInTest {
protected:
    EconomyRecovery() {
        GoOnline();
        Journal::BindAccount(profile->playerId);
    }

    // A summon that was sent and never answered, old enough for the recovery to touch.
    static void PutSummon(const std::string& requestId, int pulls = 1) {
        // The pull count is also the item id, so summons that should wait side by side need
        // different counts.
        const SummonRequest request{.summonBannerId = "standard", .pullCount = pulls, .requestId = requestId};
        Journal::Put("summon", "pull", std::to_string(pulls), requestId, ToJsonText(request));
    }
    static void PutChest(const std::string& requestId) {
        const ChestOpenRequest request{.requestId = requestId, .chestItemKey = "chest_gold"};
        Journal::Put("shop", "open", "chest_gold", requestId, ToJsonText(request));
    }
    static void Pass(bool notify = false) {
        test::Await(Recovery::RunAsync(notify));
        test::StepFrames();
    }
    // The default is one second past the 15 s foreground grace, which makes a fresh entry due.
    static void Age(double seconds = 16) { Clock::Advance(TimeSpan::FromSeconds(seconds)); }

    test::ScriptedOperation<SummonResult, SummonRequest>& summons = backend->On(&IBackendService::RequestSummon);
    test::ScriptedOperation<ChestOpenResult, ChestOpenRequest>& chests =
        backend->On(&IBackendService::RequestOpenChest);
    test::TrackedEvents events;
};

TEST_F(EconomyRecovery, ARequestIsReplayedUnderItsFirstIdAndPayloadAndCommitted) {
    PutSummon("s1");
    // Taken before any replay, so the comparison below shows that the stored text was sent and not
    // a request built anew.
    const std::string payload = Journal::Snapshot()[0]->payload;
    Pass();
    EXPECT_EQ(summons.Calls(), 0);  // still in its foreground grace

    Age();
    auto snapshot = std::make_shared<TrustedProfileSnapshot>();
    snapshot->success = true;
    snapshot->gems = 321;
    summons.Answer({.success = true, .requestId = "s1", .trustedProfile = snapshot});
    Pass();
    ASSERT_EQ(summons.Calls(), 1);
    EXPECT_EQ(ToJsonText(summons.LastRequest()), payload);
    EXPECT_FALSE(Journal::HasPending());
    EXPECT_EQ(profile->gems, 321);
    // The commit is recorded first with the profile still to be applied; the snapshot in the
    // answer then closes that repair within the same pass.
    EXPECT_EQ(events.Last("economy_action_resolved")["status"].AsString(), "committed_client_apply_pending");
    EXPECT_EQ(events.Last("economy_projection_repair")["status"].AsString(), "trusted_response");
    EXPECT_FALSE(Journal::HasRecoverablePending());
}

TEST_F(EconomyRecovery, AnAnswerToAnotherRequestQuarantinesAndChangesNothing) {
    PutSummon("s1");
    Age();
    auto snapshot = std::make_shared<TrustedProfileSnapshot>();
    // The snapshot is valid apart from belonging to another request. Its 999 gems must not reach
    // the profile, because the id is checked before anything is applied.
    snapshot->success = true;
    snapshot->gems = 999;
    summons.Answer({.success = true, .requestId = "other", .trustedProfile = snapshot});
    Pass();
    EXPECT_EQ(Journal::Snapshot()[0]->quarantineReason, "response_identity_mismatch");
    EXPECT_EQ(profile->gems, 0);
    EXPECT_FALSE(Journal::HasBlockingPending());
}

TEST_F(EconomyRecovery, ARefusalThatProvesNoChangeSettlesAndTellsThePlayer) {
    PutChest("c1");
    Age();
    // The id has to match here as well, or the answer would be quarantined instead of settling the
    // request.
    chests.Answer({.requestId = "c1", .errorCode = "not_enough_gems"});
    Pass(true);
    EXPECT_FALSE(Journal::HasPending());
    EXPECT_EQ(events.Last("economy_action_resolved")["status"].AsString(), "terminal_rejected");
}

TEST_F(EconomyRecovery, NoAnswerIsRetriedLaterAndACorruptPayloadQuarantined) {
    PutSummon("s1");
    // The payload names another id than its entry, so the entry is quarantined without being sent.
    Journal::Put("summon", "pull", "10", "s2", R"({"requestId":"not-s2"})");
    Journal::Put("mystery", "thing", "x", "m1", "{}");
    Age();
    Pass();
    const auto entries = Journal::Snapshot();
    ASSERT_EQ(entries.size(), 3u);
    // No answer was scripted for s1. That counts as a failure with an unknown outcome, so the
    // entry stays and waits for its retry.
    EXPECT_EQ(entries[0]->lastErrorCode, "empty_response");
    EXPECT_EQ(entries[0]->retryCount, 1);
    EXPECT_EQ(entries[1]->quarantineReason, "journal_payload_invalid");
    EXPECT_EQ(entries[2]->quarantineReason, "unsupported_recovery_flow");

    // The runner wakes itself for the retry.
    summons.Answer({.success = true, .requestId = "s1"});
    // The first wait is 4 to 6 s, so 10 s covers it. The two calls are both for s1.
    test::StepSeconds(10);
    EXPECT_EQ(summons.Calls(), 2);
    EXPECT_FALSE(Journal::HasBlockingPending());
}

TEST_F(EconomyRecovery, APassReplaysTheFourOldestAndComesBackForTheRest) {
    for (int index = 0; index < 6; ++index) {
        PutSummon("s" + std::to_string(index), index + 1);
        // The one second gaps give the entries a clear order by age, which decides which four go
        // first.
        Clock::Advance(TimeSpan::FromSeconds(1));
    }
    Age();
    // Echoes the id of each request. One fixed id would match a single entry and quarantine the
    // others.
    summons.AnswerWith(
        [](SummonRequest request) { return SummonResult{.success = true, .requestId = request.requestId}; });
    Pass();
    ASSERT_EQ(summons.Calls(), 4);
    EXPECT_EQ(summons.Request(0).requestId, "s0");
    EXPECT_EQ(summons.Request(3).requestId, "s3");
    // The remaining two wait for the 30 s wake: nothing at 29 s, and all six sent by 31 s.
    test::StepSeconds(29);
    EXPECT_EQ(summons.Calls(), 4);
    test::StepSeconds(2);
    EXPECT_EQ(summons.Calls(), 6);
    EXPECT_FALSE(Journal::HasPending());
}

TEST_F(EconomyRecovery, CallsDuringAPassAskForOneMorePass) {
    PutSummon("s1");
    Age();
    // The held answer keeps the first pass open, so the two calls below arrive while it is
    // running.
    summons.Hang();
    const Task<> pass = Recovery::RunAsync(false);
    EXPECT_TRUE(Recovery::IsRunning());
    Recovery::RunAsync(false);
    Recovery::RunAsync(false);
    // The deferred request is due at once, and the three calls make one more pass.
    summons.Release({.requestId = "s1", .errorCode = "reward_syncing"});
    test::Await(pass);
    test::StepFrames(2);
    EXPECT_EQ(summons.Calls(), 2);
}

TEST_F(EconomyRecovery, AnAccountChangeDuringAReplayRecordsNothingAndTheLeaseEndsLater) {
    PutSummon("s1");
    Age();
    summons.Hang();
    const DateTime attempted = Clock::UtcNow();
    const Task<> pass = Recovery::RunAsync(false);
    // The answer now belongs to an account that is no longer bound, so it must not be recorded in
    // the journal of player-2.
    SwitchAccount("player-2");
    summons.Release({.success = true, .requestId = "s1"});
    test::Await(pass);
    EXPECT_FALSE(Recovery::IsRunning());
    EXPECT_EQ(events.Count("economy_action_resolved"), 0);

    // Back on the first account, the replay is due again 45 s after it started.
    SwitchAccount("player-1");
    // The 45 s hold was stored with the entry before the request went out, so it outlasts both
    // account switches.
    EXPECT_FALSE(Journal::IsMutationDue(Journal::Snapshot()[0], attempted.AddSeconds(44)));
    EXPECT_TRUE(Journal::IsMutationDue(Journal::Snapshot()[0], attempted.AddSeconds(45)));
}

TEST_F(EconomyRecovery, AfterARestartTheJournalIsReplayedFromTheStore) {
    PutSummon("s1");
    // Drops the entries from memory, so what the pass replays can come from nowhere but the store.
    Journal::ResetForAccountChange();
    Age();
    // An answer that was already processed is handled as a commit. It carries no snapshot, so the
    // profile has to be fetched to finish the repair.
    summons.Answer({.success = true, .alreadyProcessed = true, .requestId = "s1"});
    Journal::BindAccount("player-1");
    Pass();
    EXPECT_EQ(summons.Calls(), 1);
    EXPECT_EQ(events.Last("economy_action_resolved")["status"].AsString(), "committed_client_apply_pending");
    // Without a snapshot, the profile is read back in the same pass.
    EXPECT_FALSE(Journal::HasRecoverablePending());
}

TEST_F(EconomyRecovery, OfflineNothingRuns) {
    PutSummon("s1");
    Age();
    // The request is due by now, so being offline is the one thing that holds it back.
    backend->offline = true;
    Pass();
    EXPECT_EQ(summons.Calls(), 0);
    EXPECT_FALSE(Recovery::IsRunning());
}

// The delay is held between 1 and 900 s: 930 becomes 900 and 0.2 becomes 1. A next attempt that is
// not ahead of now gives 30 s, so the recovery does not wake itself again at once.
TEST(EconomyRecoveryWake, TheDelayFollowsTheNextAttempt) {
    const DateTime now(2026, 12, 26, 12);
    EXPECT_EQ(Recovery::DeferredWakeDelaySeconds(now, now.AddSeconds(5)), 5);
    EXPECT_EQ(Recovery::DeferredWakeDelaySeconds(now, now.AddMinutes(10)), 600);
    EXPECT_EQ(Recovery::DeferredWakeDelaySeconds(now, now.AddSeconds(930)), 900);
    EXPECT_EQ(Recovery::DeferredWakeDelaySeconds(now, now), 30);
    EXPECT_EQ(Recovery::DeferredWakeDelaySeconds(now, now.AddSeconds(0.2)), 1);
}

}  // namespace
}  // namespace qv
