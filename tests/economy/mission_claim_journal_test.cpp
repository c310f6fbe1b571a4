/*
 * Follows a mission claim from the tap to the server's confirmation, through restarts and account
 * changes. Queueing a claim writes it to a journal in the preferences, credits the reward to the
 * profile and then sends the request. The server's profile replaces the credited values, and the
 * entry is removed. After a restart the journal is read again, and claims that still hold are
 * credited anew and sent under their old request id. The fixture leaves both server operations
 * hanging, so a test decides when, and whether, an answer arrives.
 */
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/time.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "economy/mission_claim_transaction.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "platform/prefs.h"
#include "progression/mission_database.h"
#include "support/builders.h"
#include "support/scripted_server.h"
#include "support/test_account.h"
#include "support/test_log.h"
#include "support/test_time.h"

namespace qv {
namespace {

namespace Queue = OptimisticUpgradeCoordinator;

// The fixture's profile and the server's answers share this day; a daily claim belongs to the day
// on which it was made.
constexpr const char* kToday = "2026-12-26";

// The missions live at namespace scope because the catalogue is given their addresses. This one
// and the next are dailies, and both have to be claimed before the bundle.
const MissionData kWinThree{.missionId = "win_three",
                            .trackEvent = MissionEvent::BattleWon,
                            .goalAmount = 3,
                            .rewardType = MissionRewardType::Gold,
                            .rewardAmount = 500};
const MissionData kSpend{
    .missionId = "spend", .goalAmount = 1, .rewardType = MissionRewardType::Gem, .rewardAmount = 5};
const MissionData kFirstTier{.missionId = "tier_1",
                             .type = MissionType::Achievement,
                             .goalAmount = 1,
                             .rewardType = MissionRewardType::Energy,
                             .rewardAmount = 50};
const MissionData kSecondTier{.missionId = "tier_2",
                              .type = MissionType::Achievement,
                              .requiredAchievementMissionId = "tier_1",
                              .goalAmount = 1,
                              .rewardType = MissionRewardType::Gold,
                              .rewardAmount = 10};

// The key contains a hash of the account, so each account has its own journal. The account here is
// fixed, so after a switch this still finds the first account's entries.
std::string JournalKey() {
    return "optimistic_daily_mission_intents_v1_" +
           AnalyticsTracker::HashSensitiveTelemetryId("daily-mission-intents:player-1");
}

class MissionClaims : public testing::Test {
protected:
    MissionClaims() {
        MissionDatabase::SetCatalogue({&kWinThree, &kSpend, &kFirstTier, &kSecondTier});
        profile->lastDailyResetUtc = kToday;
        profile->playerLevel = 120;
        // Progress 3 meets the goal of each of the four missions.
        for (const char* mission : {"win_three", "spend", "tier_1", "tier_2"}) profile->SetMissionProgress(mission, 3);
        // Ten below the Energy limit of 2000, so a reward of 50 shows the cut.
        profile->energy = 1990;
        server.Hang();
        bundle.Hang();
        SignIn(profile);
    }

    // The queue has to be told about the profile after the sign-in; that is when it reads the
    // account's journal.
    void SignIn(std::shared_ptr<PlayerProfile> player) {
        test::SignIn(backend, player);
        Queue::BeginProfile(player);
    }

    // The process ends: nothing of it but the saved preference store is left, and the server's profile comes back.
    std::shared_ptr<PlayerProfile> Restart(const PlayerProfile& serverCopy) {
        // Whatever was not saved is lost here, so an entry found after the restart proves that
        // queueing had saved it.
        Prefs::DiscardUnsaved();
        Queue::ResetForAccountChange();
        // Works on a fresh copy, so a test can restart from the same server state several times.
        // The caller has to put the result into the fixture's profile.
        auto reloaded = std::make_shared<PlayerProfile>(serverCopy);
        SignIn(reloaded);
        return reloaded;
    }

    // Builds a confirmation whose mission list appears both in the result and in the profile
    // snapshot. That list names one mission only, so a test with several claims has to fill in the
    // rest itself.
    static MissionClaimResult Claimed(std::string requestId, std::string missionId, int64_t gold) {
        MissionClaimResult result;
        result.success = true;
        result.requestId = std::move(requestId);
        result.missionId = missionId;
        result.currentUtcDate = kToday;
        result.missions = std::vector<MissionProgress>{{.missionId = missionId, .progress = 3, .claimed = true}};
        result.trustedProfile = std::make_shared<TrustedProfileSnapshot>();
        result.trustedProfile->success = true;
        result.trustedProfile->gold = gold;
        result.trustedProfile->lastDailyResetUtc = kToday;
        result.trustedProfile->playerLevel = 120;
        result.trustedProfile->maxEnergy = 30;
        result.trustedProfile->missionProgress = *result.missions;
        return result;
    }

    std::shared_ptr<test::ScriptedServer> backend = std::make_shared<test::ScriptedServer>();
    std::shared_ptr<PlayerProfile> profile = test::MakeProfile();
    test::ScriptedOperation<MissionClaimResult, MissionClaimRequest>& server =
        backend->On(&IBackendService::ClaimMissionReward);
    test::ScriptedOperation<MissionClaimResult, MissionBundleClaimRequest>& bundle =
        backend->On(&IBackendService::ClaimDailyMissionBundle);
};

TEST_F(MissionClaims, AClaimIsJournalledShownAtOnceAndSettledByTheCanonicalProfile) {
    ASSERT_TRUE(Queue::QueueMissionClaim(*profile, &kWinThree, "mission_win_three_20261226"));
    EXPECT_EQ(profile->gold, 500);
    EXPECT_TRUE(profile->IsMissionClaimed("win_three"));
    // The exact text matters, because journals written earlier must stay readable. The fingerprint
    // records goal and reward, so a mission changed in the meantime can be recognised.
    EXPECT_EQ(
        Prefs::GetString(JournalKey()),
        R"({"entries":[{"requestId":"mission_win_three_20261226","missionId":"win_three","serverDay":"2026-12-26",)"
        R"("rewardFingerprint":"daily_v2|win_three|BattleWon|3|Gold|500||False|Item|0|","bundle":false,)"
        R"("missionType":0}]})");
    EXPECT_FALSE(Queue::QueueMissionClaim(*profile, &kWinThree, "mission_win_three_20261226"));

    ASSERT_TRUE(test::StepUntil([&] { return server.Calls() == 1; }, 2));
    EXPECT_EQ(server.LastRequest().claimDay, kToday);
    EXPECT_EQ(server.LastRequest().schemaVersion, 2);
    // 700 is the server's total. It replaces the credited 500 instead of being added to it.
    server.Release(Claimed("mission_win_three_20261226", "win_three", 700));
    ASSERT_TRUE(test::StepUntil([] { return !Queue::HasPending(); }, 2));
    EXPECT_EQ(profile->gold, 700);
    // An empty journal is removed, not stored as an empty list.
    EXPECT_FALSE(Prefs::HasKey(JournalKey()));

    // Claimed now, so a new claim is refused by its projection and leaves no intent behind.
    EXPECT_FALSE(Queue::QueueMissionClaim(*profile, &kWinThree, "mission_win_three_again"));
    EXPECT_FALSE(Prefs::HasKey(JournalKey()));
}

TEST_F(MissionClaims, AClaimCutOffByAKillIsResumedUnderItsRequestIdAndGrantedOnce) {
    // Taken before the claim, so it stands for a server that has not granted anything yet.
    const PlayerProfile serverCopy = *profile;
    ASSERT_TRUE(Queue::QueueMissionClaim(*profile, &kWinThree, "mission_win_three_20261226"));
    ASSERT_TRUE(test::StepUntil([&] { return server.Calls() == 1; }, 2));

    int changes = 0;
    Queue::ProfileChanged().Subscribe(kForever, [&] { ++changes; });
    profile = Restart(serverCopy);
    // Signing in alone does not credit the claim again; that waits for the call below, once the
    // server's profile is in place.
    EXPECT_EQ(profile->gold, 0);
    Queue::ResumeDurableMissionClaimsAfterAuthoritativeBoot(profile);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(profile->gold, 500);
    ASSERT_TRUE(test::StepUntil([&] { return server.Calls() == 2; }, 2));
    EXPECT_EQ(server.LastRequest().requestId, "mission_win_three_20261226");

    // The first release answers the request from before the restart, the second the repeated one.
    // The gold must stay at 500, not become 1000.
    server.Release(Claimed("mission_win_three_20261226", "win_three", 500));
    server.Release(Claimed("mission_win_three_20261226", "win_three", 500));
    ASSERT_TRUE(test::StepUntil([] { return !Queue::HasPending(); }, 2));
    EXPECT_EQ(profile->gold, 500);
    EXPECT_FALSE(Prefs::HasKey(JournalKey()));
}

TEST_F(MissionClaims, ResumptionKeepsOnlyClaimsThatStillHold) {
    const PlayerProfile serverCopy = *profile;
    ASSERT_TRUE(Queue::QueueMissionClaim(*profile, &kWinThree, "daily"));
    ASSERT_TRUE(Queue::QueueMissionClaim(*profile, &kFirstTier, "achievement"));
    profile = Restart(serverCopy);
    // Without a readable day nobody can tell whether the daily claim has expired. It is not
    // resumed, but its entry is kept; the achievement does not depend on the day.
    profile->lastDailyResetUtc = "not a day";
    Queue::ResumeDurableMissionClaimsAfterAuthoritativeBoot(profile);
    EXPECT_FALSE(Queue::OwnsRequestId("daily"));
    EXPECT_TRUE(Queue::OwnsRequestId("achievement"));
    // 1990 + 50 is cut to 2000.
    EXPECT_EQ(profile->energy, 2000);
    EXPECT_NE(Prefs::GetString(JournalKey()).find("\"daily\""), std::string::npos);

    profile = Restart(serverCopy);
    // Now the day is known and later than the claim's, so the daily entry is removed for good.
    profile->lastDailyResetUtc = "2026-12-27";
    Queue::ResumeDurableMissionClaimsAfterAuthoritativeBoot(profile);
    EXPECT_TRUE(Queue::OwnsRequestId("achievement"));
    EXPECT_EQ(Prefs::GetString(JournalKey()).find("\"daily\""), std::string::npos);
}

TEST_F(MissionClaims, TheJournalRefusesWhatItCannotKeep) {
    ASSERT_TRUE(Queue::QueueMissionClaim(*profile, &kSpend, "spend"));
    MissionData changed = kSpend;
    changed.rewardAmount = 6;
    // Takes back the claimed mark, so that the claim below can fail only because its reward
    // changed from 5 to 6 gems.
    profile->missionProgress.clear();
    profile->SetMissionProgress("spend", 3);
    const PlayerProfile serverCopy = *profile;
    profile = Restart(serverCopy);
    MissionDatabase::SetCatalogue({&changed});
    Queue::ResumeDurableMissionClaimsAfterAuthoritativeBoot(profile);
    EXPECT_FALSE(Queue::HasPending());
    EXPECT_FALSE(Prefs::HasKey(JournalKey()));

    EXPECT_FALSE(Queue::QueueMissionClaim(*profile, &kSecondTier, "tier"));
    // Sized once and never grown, so the addresses handed to the queue stay valid.
    std::vector<MissionData> many(40, kFirstTier);
    for (int i = 0; i < 40; ++i) {
        many[i].missionId = "ach_" + std::to_string(i);
        profile->SetMissionProgress(many[i].missionId, 1);
        ASSERT_TRUE(Queue::QueueMissionClaim(*profile, &many[i], many[i].missionId));
    }
    MissionData last = kFirstTier;
    last.missionId = "one_too_many";
    profile->SetMissionProgress("one_too_many", 1);
    // Forty open claims fill the journal. A claim that cannot be written down must not be credited
    // either, since a restart would lose it.
    EXPECT_FALSE(Queue::QueueMissionClaim(*profile, &last, "one_too_many"));
    EXPECT_FALSE(profile->IsMissionClaimed("one_too_many"));
    EXPECT_TRUE(test::WasLogged("[OptimisticUpgrade] Mission intent journal is full; claim was not projected."));
}

TEST_F(MissionClaims, ADamagedJournalIsSetAsideNotOverwritten) {
    Prefs::SetString(JournalKey(), "{\"entries\": [oops");
    // The constructor has already loaded the journal, so the queue has to forget it and sign in
    // again to meet the damaged text.
    Queue::ResetForAccountChange();
    SignIn(profile);
    ASSERT_TRUE(Queue::QueueMissionClaim(*profile, &kWinThree, "daily"));
    EXPECT_TRUE(test::WasLogged("[OptimisticUpgrade] Mission intent load failed: "));
    EXPECT_EQ(Prefs::GetString(JournalKey() + ".unreadable"), "{\"entries\": [oops");
    // The damaged text moved to its own key, which leaves the usual one free for the new claim.
    EXPECT_NE(Prefs::GetString(JournalKey()).find("\"daily\""), std::string::npos);
}

TEST_F(MissionClaims, TheBundleWaitsForEveryDailyAndCreditsItsFixedReward) {
    EXPECT_FALSE(Queue::QueueDailyMissionBundle(*profile, "bundle"));
    // Marking a mission pays nothing, so the amounts below come from the bundle alone. The two
    // achievements are still unclaimed and do not hold it back.
    profile->MarkMissionClaimed("win_three");
    profile->MarkMissionClaimed("spend");
    ASSERT_TRUE(Queue::QueueDailyMissionBundle(*profile, "bundle"));
    EXPECT_EQ(profile->gold, 2000);
    EXPECT_EQ(profile->gems, 20);
    EXPECT_EQ(profile->GetItemCount("UpgradeMythrilShard"), 1);
    EXPECT_EQ(profile->GetItemCount("UpgradeSteelIngot"), 3);
    // The start of the claim's day is stored, not the moment of the claim.
    EXPECT_EQ(profile->dailyBundleLastClaimUtc, "2026-12-26T00:00:00.000Z");
    EXPECT_FALSE(Queue::QueueDailyMissionBundle(*profile, "bundle_again"));
}

TEST_F(MissionClaims, AMismatchedAnswerIsRetriedAndTheNextClaimKeepsItsDistance) {
    std::vector<double> sentAt;
    // The server's own record of progress, kept across calls. Without it the answer to the second
    // claim would report the first as unclaimed.
    std::vector<MissionProgress> onServer = profile->missionProgress;
    server.AnswerWith([&](const MissionClaimRequest& request) {
        sentAt.push_back(Time::RealtimePrecise());
        // The first answer names the wrong mission, so it must not settle the claim.
        if (sentAt.size() == 1) return Claimed(request.requestId, "another_mission", 0);
        for (MissionProgress& mission : onServer) mission.claimed |= mission.missionId == request.missionId;
        MissionClaimResult answer = Claimed(request.requestId, request.missionId, 0);
        answer.missions = answer.trustedProfile->missionProgress = onServer;
        answer.trustedProfile->energy = 1990;
        return answer;
    });
    ASSERT_TRUE(Queue::QueueMissionClaim(*profile, &kWinThree, "daily"));
    ASSERT_TRUE(Queue::QueueMissionClaim(*profile, &kFirstTier, "achievement"));
    ASSERT_TRUE(test::StepUntil([&] { return server.Calls() == 3; }, 10));
    EXPECT_EQ(server.Request(1).requestId, "daily");
    EXPECT_EQ(server.Request(2).requestId, "achievement");
    // The retry follows after about 0.6 seconds, while the next claim keeps at least 4 seconds
    // from the first sending. The 3.99 leaves room for rounding.
    EXPECT_NEAR(sentAt[1] - sentAt[0], 0.6, 0.05);
    EXPECT_GE(sentAt[2] - sentAt[0], 3.99);
    ASSERT_TRUE(test::StepUntil([] { return !Queue::HasPending(); }, 2));
    EXPECT_TRUE(profile->IsMissionClaimed("win_three"));
    EXPECT_TRUE(profile->IsMissionClaimed("tier_1"));
    // The server's 1990 replaces the 2000 credited in advance.
    EXPECT_EQ(profile->energy, 1990);
    EXPECT_FALSE(Prefs::HasKey(JournalKey()));
}

TEST_F(MissionClaims, AnAnswerAfterAnAccountChangeLeavesTheClaimJournalledForItsOwner) {
    ASSERT_TRUE(Queue::QueueMissionClaim(*profile, &kWinThree, "daily"));
    ASSERT_TRUE(test::StepUntil([&] { return server.Calls() == 1; }, 2));
    auto other = test::MakeProfile();
    other->playerId = backend->playerId = "player-2";
    // Signs in without starting the queue for the new profile, so the answer arrives while the
    // queue still holds the first account's claim.
    test::SignIn(backend, other);
    server.Release(Claimed("daily", "win_three", 700));
    ASSERT_TRUE(test::StepUntil([] { return !Queue::HasPending(); }, 2));
    // Neither profile takes the 700. The first keeps its credited 500, and its entry stays in the
    // journal to be settled when that account returns.
    EXPECT_EQ(profile->gold, 500);
    EXPECT_EQ(other->gold, 0);
    EXPECT_NE(Prefs::GetString(JournalKey()).find("\"daily\""), std::string::npos);
}

}  // namespace
}  // namespace qv
