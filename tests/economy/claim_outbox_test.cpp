/*
 * Checks star milestone claims that are shown to the player at once and confirmed by the server
 * afterwards. A claim is first written to a journal in Prefs, then its reward is applied to the
 * profile, and a drain sends it to the server. The answer commits the claim, takes the reward
 * back, or leads to a retry. The journal belongs to one account and outlives a restart, so the
 * tests also switch accounts, reload profiles and damage the stored text. Time moves only when a
 * test steps it, which lets them check retry delays and spacing exactly.
 */
#include "app/game_services.h"
#include "base/time.h"
#include "campaign/chapter_star_reward_manager.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/stage_position.h"
#include "economy/optimistic_claim_coordinator.h"
#include "economy/rules/economy_request_rules.h"
#include "economy/rules/star_claim_rules.h"
#include "platform/prefs.h"
#include "support/signed_in_test.h"
#include "support/test_account.h"
#include "support/test_log.h"
#include "support/test_time.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

namespace Outbox = OptimisticClaimCoordinator;
using Answer = StarRewardClaimResult;

class ClaimOutbox : public test::SignedInTest {
protected:
    ClaimOutbox() {
        GoOnline();
        // Seven cleared stages bring the milestones up to 20 stars within reach; without them the
        // claims would be refused locally.
        for (int stage = 1; stage <= 7; ++stage) profile->clearedStages.push_back(StagePosition{1, stage}.Id());
        Outbox::OutboxSettled().Subscribe(&events, [this] { ++settled; });
    }

    ChapterStarRewardClaimResult Claim(int threshold) {
        return Outbox::ClaimChapterStarInstant(forest, *profile, threshold);
    }
    static std::vector<StarRewardGrant> Promised(int threshold) {
        const int maxStars = ChapterStarRewardManager::GetMaxStars(ChapterData::LoadStory(1));
        // The expected reward is taken from the same tables and the same conversion as the claim,
        // so a changed reward table does not break these tests.
        return *StarClaimRules::TryFreezeStarRewards(ChapterStarRewardManager::GetRewards(1, threshold, maxStars));
    }
    // What the server answers when it grants the milestone.
    static Answer Granted(int threshold, std::vector<StarRewardGrant> rewards = {}) {
        // An answer repeats the identity of its request. All of these fields are filled in because
        // an answer that contradicts its request is treated as a failure, not as a grant.
        return {.success = true,
                .requestId = StarClaimRules::ChapterRequestId(1, threshold),
                .kind = "chapter",
                .chapterNumber = 1,
                .threshold = threshold,
                .dungeonWeek = -1,
                .rewards = rewards.empty() ? Promised(threshold) : rewards};
    }
    static Answer Refused(int threshold, std::string code) {
        // Starts from a grant so that a refusal carries the matching identity and only its outcome
        // differs.
        Answer answer = Granted(threshold);
        answer.success = false;
        answer.rewards.clear();
        answer.errorCode = std::move(code);
        return answer;
    }
    static std::string StoredOutbox(const std::string& owner = "player-1") {
        // Each account has a journal of its own, under the shared prefix followed by the player's
        // id.
        return Prefs::GetString(std::string(Outbox::ScopedOutboxPrefsPrefix) + owner);
    }
    static int64_t GemsOf(const std::vector<StarRewardGrant>& grants) {
        int64_t gems = 0;
        for (const StarRewardGrant& grant : grants) gems += grant.type == "Gems" ? grant.amount : 0;
        return gems;
    }
    // The reward for 20 stars is an item, so its count tells whether it was applied, taken back or
    // applied twice.
    int Tomes() const { return profile->GetItemCount(Promised(20).at(0).id); }
    // Lets the drain's waits pass.
    static void Settle(double seconds = 60) { test::StepSeconds(seconds); }

    const ChapterData* forest = ChapterData::LoadStory(1);
    test::ScriptedOperation<Answer, StarRewardClaimRequest>& server = backend->On(&IBackendService::ClaimStarReward);
    test::TrackedEvents events;
    int settled = 0;
};

TEST_F(ClaimOutbox, AClaimIsStoredBeforeItIsShownAndConfirmedOnce) {
    // The server holds its answer back, so the checks up to Release see the claim while its
    // request is still under way.
    server.Hang();
    ASSERT_TRUE(Claim(20).success);
    EXPECT_EQ(Tomes(), 1);
    EXPECT_TRUE(profile->IsChapterStarRewardClaimed(1, 20));
    // The id is made from chapter 1 and threshold 20, so the same milestone gives the same id
    // after a restart too, and a repeated send can be recognised.
    EXPECT_NE(StoredOutbox().find("star_chapter_1_20_reward"), std::string::npos);
    EXPECT_TRUE(Outbox::HasPendingClaims());
    EXPECT_TRUE(Outbox::OwnsRequestId("star_chapter_1_20_reward"));

    // A second tap finds the journalled claim; the manager refuses it and the claim stays.
    EXPECT_EQ(Claim(20).errorCode, "already_claimed");
    EXPECT_TRUE(Outbox::HasPendingClaims());

    // The second tap did not lead to a second request.
    ASSERT_EQ(server.Calls(), 1);
    const StarRewardClaimRequest& sent = server.LastRequest();
    EXPECT_EQ(sent.requestId, "star_chapter_1_20_reward");
    EXPECT_EQ(sent.kind, "chapter");
    EXPECT_EQ(sent.dungeonWeek, -1);
    server.Release(Granted(20));
    Settle(1);
    EXPECT_FALSE(Outbox::HasPendingClaims());
    EXPECT_EQ(settled, 1);
    // The confirmation must not grant the reward again; it was applied when the claim was made.
    EXPECT_EQ(Tomes(), 1);
    EXPECT_TRUE(Prefs::GetBool("tut_pending_skilltome"));
    EXPECT_EQ(events.Last("optimistic_claim_settlement")["phase"].AsString(), "committed");
}

TEST_F(ClaimOutbox, RefusalsTakeTheRewardBackAndOnlyLastingOnesAreRememberedForGood) {
    struct Case {
        std::string code;
        std::string nextClaim;            // what claiming again answers
        std::string afterTrustedProfile;  // and after the next trusted profile
    };
    // Three strengths of memory: already_claimed is not remembered, not_enough_stars blocks the
    // milestone until the next trusted profile, and invalid_chapter blocks it for good. The last
    // must stay last, since the cases share one milestone and none could claim it afterwards.
    const Case cases[] = {
        {"already_claimed", "", ""},
        {"not_enough_stars", "claim_rejected", ""},
        {"invalid_chapter", "claim_rejected", "claim_rejected"},
    };
    for (const Case& test : cases) {
        server.Answer(Refused(20, test.code));
        ASSERT_TRUE(Claim(20).success) << test.code;
        Settle(5);
        EXPECT_EQ(Tomes(), 0) << test.code;
        EXPECT_FALSE(profile->IsChapterStarRewardClaimed(1, 20)) << test.code;
        EXPECT_EQ(events.Last("reward_projection_rollback")["reason"].AsString(), test.code);

        server.Answer(Granted(20));
        const auto again = Claim(20);
        EXPECT_EQ(again.errorCode, test.nextClaim) << test.code;
        // Announces that a trusted profile has been applied, which lifts the block left by
        // not_enough_stars but not the one left by invalid_chapter.
        GameServices::Instance()->PublishAuthoritativeProfileApplied();
        if (!again.success) EXPECT_EQ(Claim(20).errorCode, test.afterTrustedProfile) << test.code;
        Settle(5);
        // Whatever was granted in the end, it is taken back for the next case.
        profile->claimedChapterStarRewards.clear();
        profile->SetItemCount(Promised(20).at(0).id, 0);
    }
    // A refusal for good is written to Prefs, so it also holds in later runs.
    EXPECT_EQ(Prefs::GetString("optimistic_claims_rejected_v1_player-1"), R"({"ids":["star_chapter_1_20_reward"]})");
}

TEST_F(ClaimOutbox, OtherRewardsThanPromisedAreTakenBackAndTheServersAnswerApplied) {
    // The server says yes but names 5 gold where the client had promised an item.
    server.Answer(Granted(20, {{.type = "Gold", .id = "gold", .amount = 5}}));
    ASSERT_TRUE(Claim(20).success);
    Settle(1);
    EXPECT_EQ(Tomes(), 0);
    EXPECT_EQ(events.Last("optimistic_claim_settlement")["reward_contract_match"], false);
    // The milestone counts as dealt with, so the promised reward cannot be claimed and shown a
    // second time.
    EXPECT_TRUE(Outbox::IsKnownRejected("star_chapter_1_20_reward"));
    EXPECT_FALSE(Prefs::HasKey("tut_pending_skilltome"));
}

TEST_F(ClaimOutbox, FailuresBackOffPauseAfterSixAndResumeOnTheNextKick) {
    server.Answer(Refused(20, "retryable"));
    ASSERT_TRUE(Claim(20).success);
    // The first dispatch happens within the claim itself, without a wait.
    EXPECT_EQ(server.Calls(), 1);
    // The first wait of 2 s is stretched to the family's spacing of 4 s.
    const double start = Time::RealtimePrecise();
    double dispatchAt = 0;
    // The delays double from 2 to 16 seconds and then stay there: 2, 4, 8, 16, 16. Only the first
    // is below the spacing of 4. Five waits after the first dispatch make six in all, and then the
    // pause begins.
    for (const double wait : {4.0, 4.0, 8.0, 16.0, 16.0}) {
        dispatchAt += wait;
        // Stops 0.2 s before the dispatch is due, then steps 0.4 s across it. For the third wait
        // that is 15.8 s and 16.2 s after the start. Measuring from the start keeps small stepping
        // errors from adding up.
        test::StepSeconds(start + dispatchAt - 0.2 - Time::RealtimePrecise());
        const int before = server.Calls();
        test::StepSeconds(0.4);
        EXPECT_EQ(server.Calls(), before + 1) << wait;
    }
    EXPECT_TRUE(test::WasLogged("[OptimisticClaim] Pausing retries (resumes on next kick): star_chapter_1_20_reward"));
    Settle(120);
    EXPECT_EQ(server.Calls(), 6);
    // A pause is not a refusal, so the player keeps seeing the reward.
    EXPECT_EQ(Tomes(), 1);

    // A client-made failure gives up only after its budget, and never blacklists the milestone.
    for (int kick = 0; kick < 30 && Outbox::HasPendingClaims(); ++kick) {
        Outbox::DrainAsync();
        Settle(5);
    }
    EXPECT_EQ(server.Calls(), 25);
    EXPECT_EQ(Tomes(), 0);
    EXPECT_EQ(events.Last("optimistic_claim_rejected")["gave_up"], true);
    EXPECT_FALSE(Outbox::IsKnownRejected("star_chapter_1_20_reward"));
    // Because the milestone was not blacklisted, the player can simply claim it again.
    server.Answer(Granted(20));
    EXPECT_TRUE(Claim(20).success);
}

TEST_F(ClaimOutbox, AnAnswerForAnotherRequestIsRetriedAndQuarantinedAtTheTwentyFourthDispatch) {
    Answer other = Granted(20);
    // The request id still fits, but the threshold of 15 contradicts the 20 that was asked for, so
    // the answer can neither grant nor refuse the claim.
    other.threshold = 15;
    server.Answer(other);
    ASSERT_TRUE(Claim(20).success);
    // Kicks are needed because retries pause after a run of failures; waiting alone would never
    // reach the limit.
    for (int kick = 0; kick < 40 && Outbox::HasPendingClaims(); ++kick) {
        Outbox::DrainAsync();
        Settle(5);
    }
    EXPECT_EQ(server.Calls(), 24);
    EXPECT_EQ(events.Last("optimistic_claim_settlement")["quarantined"], true);
    EXPECT_EQ(Tomes(), 0);
    EXPECT_FALSE(Outbox::IsKnownRejected("star_chapter_1_20_reward"));
}

TEST_F(ClaimOutbox, AfterARestartAClaimIsShownAgainAndSentAgainAndWhatTheServerHeldIsNeverTakenBack) {
    // Keeps both claims open: the one for 20 waits to be retried, and the one for 10 has to wait
    // for its turn.
    server.Answer(Refused(20, "retryable"));
    ASSERT_TRUE(Claim(20).success);
    ASSERT_TRUE(Claim(10).success);
    // The journal notes that the reward was already shown.
    EXPECT_NE(StoredOutbox().find(R"("projectionApplied":true)"), std::string::npos);
    const int64_t shownGems = profile->gems;
    ASSERT_GT(GemsOf(Promised(10)), 0);
    // The game is killed. The server had granted the 20 stars before it; the new run loads its profile, which holds
    // that claim but not the other one.
    Outbox::ResetForAccountChange();
    profile = test::MakeProfile();
    // The loaded profile lacks the gems of the 10-star milestone, because the server has not heard
    // of that claim yet.
    profile->gems = shownGems - GemsOf(Promised(10));
    profile->claimedChapterStarRewards = {PlayerProfile::GetChapterStarRewardKey(1, 20)};
    test::SignIn(backend, profile);
    server.Hang();
    Outbox::DrainAsync();
    // The drain shows the 10-star reward again and so restores the gems. The 20-star claim is
    // already in the profile and is not applied a second time.
    EXPECT_EQ(profile->gems, shownGems);
    EXPECT_TRUE(Outbox::HasPendingClaims());
    EXPECT_EQ(profile->claimedChapterStarRewards.size(), 2u);

    // In a normal run this answer takes the reward back. Since the loaded profile already held the
    // claim, a rollback would remove something that the server had granted.
    server.Release(Refused(20, "already_claimed"));
    Settle(1);
    // One call was made before the restart and one after it, both for 20 stars; the claim for 10
    // is still held back by the spacing.
    EXPECT_EQ(server.Calls(), 2);
    EXPECT_EQ(server.LastRequest().requestId, "star_chapter_1_20_reward");
    EXPECT_EQ(events.Count("reward_projection_rollback"), 0);

    server.Answer(Granted(10));
    Settle(5);
    EXPECT_EQ(server.Calls(), 3);
    EXPECT_FALSE(Outbox::HasPendingClaims());
    EXPECT_EQ(profile->gems, shownGems);
}

TEST_F(ClaimOutbox, AnAccountChangeDuringADispatchDropsTheAnswerAndKeepsTheClaimForItsOwner) {
    server.Hang();
    ASSERT_TRUE(Claim(20).success);
    // The outbox has to let go of the old account before the next one signs in, or the pending
    // answer would be applied to the wrong profile.
    Outbox::ResetForAccountChange();
    SwitchAccount("player-2");
    // The harshest refusal is used, as it would both take a reward back and block the milestone if
    // the late answer were heeded.
    server.Release(Refused(20, "invalid_chapter"));
    Settle(1);
    EXPECT_EQ(events.Count("reward_projection_rollback"), 0);
    EXPECT_FALSE(Outbox::HasPendingClaims());
    // The dispatch that was cut off is not counted, so the owner loses none of the retry budget.
    EXPECT_NE(StoredOutbox("player-1").find(R"("attempts":0)"), std::string::npos);

    // The new account drains at once, and the old claim waits for its owner.
    Outbox::DrainAsync();
    // The signal comes even though the new account has no claims, which shows that the request
    // left hanging does not block its drain.
    EXPECT_EQ(settled, 1);
    // Both the session and the profile must name the owner again before the drain can take up that
    // journal.
    backend->playerId = "player-1";
    profile->playerId = "player-1";
    server.Answer(Granted(20));
    Outbox::DrainAsync();
    Settle(1);
    EXPECT_EQ(server.Calls(), 2);
    // The claim is gone but the journal remains as an empty list.
    EXPECT_EQ(StoredOutbox("player-1"), R"({"entries":[]})");
}

TEST_F(ClaimOutbox, ADamagedOutboxIsSetAsideAndAFailedWriteRefusesTheClaim) {
    // The text breaks off in the middle of an entry, as a half-written value would.
    Prefs::SetString("optimistic_claims_outbox_v2_player-1", "{\"entries\":[{\"kind\":");
    Prefs::Save();
    server.Hang();
    ASSERT_TRUE(Claim(20).success);
    EXPECT_TRUE(test::WasLogged("[OptimisticClaim] Outbox load failed, starting empty: "));
    // The damaged text is copied to a key of its own, since the new claim overwrites the original
    // one.
    EXPECT_EQ(Prefs::GetString("optimistic_claims_outbox_v2_player-1.unreadable"), "{\"entries\":[{\"kind\":");

    Prefs::SimulateFullDisk(true);
    const auto refused = Claim(15);
    Prefs::SimulateFullDisk(false);
    // The journal is written before the reward is applied, so a failed write leaves the profile
    // untouched and the player can try again.
    EXPECT_EQ(refused.errorCode, "local_journal_unavailable");
    EXPECT_TRUE(refused.retryable);
    EXPECT_FALSE(profile->IsChapterStarRewardClaimed(1, 15));
    EXPECT_FALSE(Outbox::OwnsRequestId("star_chapter_1_15_reward"));

    // A refusal for good that cannot be written is still remembered for this run.
    Prefs::SimulateFullDisk(true);
    // Answers the claim for 20 that has been hanging since the start of the test.
    server.Release(Refused(20, "invalid_chapter"));
    Settle(1);
    Prefs::SimulateFullDisk(false);
    EXPECT_TRUE(test::WasLogged("[OptimisticClaim] Rejection memo save failed: "));
    EXPECT_TRUE(Outbox::IsKnownRejected("star_chapter_1_20_reward"));
}

TEST_F(ClaimOutbox, ALegacyOutboxMovesToItsOwnerAndAnOwnerlessOneIsDropped) {
    const std::string legacy = R"({"entries":[{"kind":"mystery","requestId":"old"}]})";
    const auto store = [&](const std::string& owner) {
        // The outbox keeps its entries in memory, so it is reset first and then loads what is
        // stored here.
        Outbox::ResetForAccountChange();
        Prefs::DeleteAll();
        Prefs::SetString("optimistic_claims_outbox_v1", legacy);
        if (!owner.empty()) Prefs::SetString("optimistic_claims_outbox_owner_v1", owner);
        Prefs::Save();
    };
    store("someone-else");
    EXPECT_FALSE(Outbox::HasPendingClaims());
    // A journal of another account is left where it is, so that its owner can still pick it up.
    EXPECT_TRUE(Prefs::HasKey("optimistic_claims_outbox_v1"));

    // Without a recorded owner nobody can tell whose claims these are, so they are deleted and not
    // given to whoever is signed in.
    store("");
    EXPECT_FALSE(Outbox::HasPendingClaims());
    EXPECT_TRUE(test::WasLogged("Discarding ownerless legacy outbox"));
    EXPECT_FALSE(Prefs::HasKey("optimistic_claims_outbox_v1"));

    // An entry of a kind that no family knows is dropped at its first dispatch.
    store("player-1");
    EXPECT_TRUE(Outbox::HasPendingClaims());
    // Moving the entries to the player's own journal also clears the old owner mark, so the move
    // happens once.
    EXPECT_FALSE(Prefs::HasKey("optimistic_claims_outbox_owner_v1"));
    Outbox::DrainAsync();
    Settle(1);
    EXPECT_FALSE(Outbox::HasPendingClaims());
    // An unknown kind gives nothing to send, so the entry goes without a call to the server.
    EXPECT_EQ(server.Calls(), 0);
}

TEST_F(ClaimOutbox, OneFamilysDispatchesAreSpacedAndTheBarrierWaitsForTheLast) {
    server.Answer(Granted(5));
    ASSERT_TRUE(Claim(5).success);
    EXPECT_EQ(server.Calls(), 1);
    server.Answer(Granted(10));
    ASSERT_TRUE(Claim(10).success);
    // A wait of 0 only asks for the state: the claim for 10 is still queued, so the answer is
    // false.
    EXPECT_FALSE(test::Await(Outbox::WaitForSettlementAsync(0)));
    const Task<bool> barrier = Outbox::WaitForSettlementAsync(10'000);
    // The claim for 10 may go out 4 s after the one for 5. At 3.9 s it must still be waiting, and
    // at 4.2 s it must have been sent, well within the barrier's 10 s.
    test::StepSeconds(3.9);
    EXPECT_EQ(server.Calls(), 1);
    test::StepSeconds(0.3);
    EXPECT_EQ(server.Calls(), 2);
    EXPECT_TRUE(test::Await(barrier));
    // With nothing left to settle, even a wait of 0 succeeds.
    EXPECT_TRUE(test::Await(Outbox::WaitForSettlementAsync(0)));
}

TEST_F(ClaimOutbox, OfflineAClaimIsGrantedWithoutAJournal) {
    // No server can confirm or refuse the claim in this mode, so it is granted directly and there
    // is nothing to journal or send.
    backend->offline = true;
    ASSERT_TRUE(Claim(20).success);
    EXPECT_EQ(Tomes(), 1);
    EXPECT_FALSE(Outbox::HasPendingClaims());
    EXPECT_FALSE(Prefs::HasKey("optimistic_claims_outbox_v2_player-1"));
    EXPECT_EQ(server.Calls(), 0);
}

TEST(StarClaimRules, RewardListsCompareAsMultisets) {
    const StarRewardGrant gold{"Gold", "gold", "Gold", 5}, gems{"Gems", "gems", "Gems", 5};
    // Neither the order nor the display name matters: the gold called Coins matches the one called
    // Gold, as type, id and amount agree.
    EXPECT_TRUE(StarClaimRules::RewardMultisetMatches({gold, gems}, {gems, {"Gold", "gold", "Coins", 5}}));
    // Repeats are counted: both lists have two entries and share a gold, but two golds are not a
    // gold and gems.
    EXPECT_FALSE(StarClaimRules::RewardMultisetMatches({gold, gold}, {gold, gems}));
    EXPECT_FALSE(StarClaimRules::RewardMultisetMatches({gold}, {{"Gold", "coins", "Gold", 5}}));
    EXPECT_TRUE(StarClaimRules::RewardMultisetMatches({}, {}));
    // An item without an id cannot be promised, and neither can an empty reward list, so both give
    // no result at all.
    EXPECT_FALSE(StarClaimRules::TryFreezeStarRewards({{ChapterStarRewardType::Item, "", "Nothing", 1}}));
    EXPECT_FALSE(StarClaimRules::TryFreezeStarRewards({}));
    EXPECT_EQ(EconomyRequestRules::ClaimRetryDelayMs(5), 16'000);
    // 4000 ms of spacing less the 1000.5 ms already passed leaves 2999.5, which comes out as a
    // whole 3000.
    EXPECT_EQ(EconomyRequestRules::ClaimPacingWaitMs(1000.5), 3000);
}

}  // namespace
}  // namespace qv
