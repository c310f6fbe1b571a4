// The raid's telemetry journals: what an attempt's fight and a recovered submission leave for analytics stays in the
// preference store until it is delivered, and is sent once.
#include "analytics/analytics_consent.h"
#include "analytics/telemetry_fixture.h"
#include "platform/prefs.h"
#include "raid/raid_manager.h"
#include "raid/rules/raid_records.h"

namespace qv::test {
namespace {

class RaidTelemetryJournalTest : public TelemetryTest {
protected:
    RaidTelemetryJournalTest() { SignInOnline(); }

    static std::string Ticket(int i) { return fmt::format("r4_ticket{:03}", i); }
    // The two counts decide the rate in the summary: 3 countered and 1 not give 0.75, while 0 and
    // 0 stand for a fight with no executions to rate.
    static RaidManager::CombatSummary Fight(int countered, int uncountered) {
        RaidManager::CombatSummary fight{.raidId = "InfernalTitan", .clientDamageReported = 5'000};
        fight.executionCountered = countered;
        fight.executionUncountered = uncountered;
        return fight;
    }
    // Reads the stored journal itself, so the count shows what would outlive the process. A
    // missing or unreadable journal counts as 0.
    static int Staged() {
        const auto stored = Json::Parse(Prefs::GetString(RaidManager::PendingCombatSummaryPrefsKey));
        return stored ? static_cast<int>((*stored)["records"].Size()) : 0;
    }
    // The ticket key is the same on each call, which makes repeated calls describe one and the
    // same submission.
    static RaidAttemptOutcome Recovered(int damage) {
        return {.success = true,
                .damageDealt = damage,
                .ticketKey = "sha256:" + std::string(64, 'b'),
                .recoveryOrigin = "outbox_recovery",
                .submitAttempts = 2};
    }
};

TEST_F(RaidTelemetryJournalTest, ACombatSummaryWaitsUntilItIsDeliveredAndCountsItsExecutions) {
    EXPECT_TRUE(RaidManager::StageCombatSummaryTelemetry("player-1", Ticket(0), Fight(3, 1)));
    // Staging the same ticket again reports success but adds nothing and keeps the first fight, as
    // the 0.75 below shows. With ticket 1 that makes two records, and the empty player is refused.
    EXPECT_TRUE(RaidManager::StageCombatSummaryTelemetry("player-1", Ticket(0), Fight(0, 0)));
    EXPECT_TRUE(RaidManager::StageCombatSummaryTelemetry("player-1", Ticket(1), Fight(0, 0)));
    EXPECT_FALSE(RaidManager::StageCombatSummaryTelemetry("", Ticket(2), Fight(0, 0)));
    EXPECT_EQ(Staged(), 2);

    RaidManager::FlushPendingCombatSummaryTelemetry();
    RaidManager::FlushPendingCombatSummaryTelemetry();  // nothing goes twice while it is in flight
    const std::vector<Json> sent = DeliverAll("raid_attempt_combat_summary");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(Has(
        sent[0], {{"execution_counter_rate", 0.75}, {"client_damage_reported", 5'000}, {"difficulty_tier", "tier_1"}}));
    // With no executions the rate is -1, because 0 would read as a fight in which none of them was
    // countered.
    EXPECT_TRUE(Has(sent[1], {{"execution_counter_rate", -1.0}}));
    EXPECT_EQ(Staged(), 0);
    EXPECT_FALSE(Prefs::HasKey(RaidManager::PendingCombatSummaryPrefsKey));
}

TEST_F(RaidTelemetryJournalTest, TheJournalKeepsTheNewestSixteenAndFollowsTheConsent) {
    for (int i = 0; i < 17; ++i) RaidManager::StageCombatSummaryTelemetry("player-1", Ticket(i), Fight(0, 0));
    EXPECT_EQ(Staged(), RaidManager::MaxPendingCombatSummaries);
    AnalyticsConsent::SetOptIn(false);
    // Staging still returns true after the opt-out although nothing is kept, so true does not
    // promise a stored record. The sixteen that were waiting have to go as well, not just the new
    // one.
    EXPECT_TRUE(RaidManager::StageCombatSummaryTelemetry("player-1", Ticket(99), Fight(0, 0)));
    RaidManager::FlushPendingCombatSummaryTelemetry();
    EXPECT_FALSE(Prefs::HasKey(RaidManager::PendingCombatSummaryPrefsKey));
}

TEST_F(RaidTelemetryJournalTest, ARecoveredSubmissionIsReportedOnceAcrossRestarts) {
    const std::string owner = RaidManager::RecoveryOwnerHash("player-1");
    RaidManager::StageRecoveryTelemetry(Recovered(700), "player-1", owner, "success");
    // Nothing is flushed in between, so staging alone is enough to send the record while the
    // player is online.
    const std::vector<Json> sent = DeliverAll("raid_attempt_recovered");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(Has(sent[0], {{"damage_dealt", 700},
                              {"recovery_origin", "outbox_recovery"},
                              {"submit_attempts", 2},
                              {"failure_disposition", "None"}}));
    EXPECT_FALSE(Prefs::HasKey(RaidManager::PendingRecoveryTelemetryPrefsKey));

    // The same outcome, recovered again by a later run, finds its delivery listed.
    RaidManager::SetBackend(nullptr);
    // The pending key was already gone at this point, so the list of finished deliveries must live
    // apart from it. Keeping the two together would make the repeat look new.
    RaidManager::StageRecoveryTelemetry(Recovered(700), "player-1", owner, "success");
    RaidManager::FlushPendingRecoveryTelemetry("player-1");
    EXPECT_TRUE(DeliverAll("raid_attempt_recovered").empty());

    // A failed delivery keeps the record for the next flush.
    RaidManager::StageRecoveryTelemetry(Recovered(700), "player-1", owner, "terminal");
    Fail();
    EXPECT_TRUE(Prefs::HasKey(RaidManager::PendingRecoveryTelemetryPrefsKey));
    RaidManager::FlushPendingRecoveryTelemetry("player-1");
    // The submission is the same as before, but its ending is terminal and not success. It
    // therefore counts as a separate report, goes out under its own event name and is not held
    // back by the earlier delivery.
    EXPECT_EQ(DeliverAll("raid_attempt_recovery_terminal").size(), 1u);
    EXPECT_FALSE(Prefs::HasKey(RaidManager::PendingRecoveryTelemetryPrefsKey));
}

}  // namespace
}  // namespace qv::test
