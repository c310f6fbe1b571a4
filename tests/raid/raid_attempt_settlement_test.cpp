// Settling an attempt once its fight is over: the device's backend gets three tries with growing waits, a journaling
// one gets the facade's recovery, and either way the player is back in the lobby soon.
#include "raid/raid_attempt_settlement.h"

#include "engine/scene/scenes.h"
#include "raid/raid_backend.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_combat_controller.h"
#include "raid/raid_manager.h"
#include "support/neutral_raid_backend.h"
#include "support/scripted_backend.h"
#include "support/signed_in_game_test.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

// Its answers are scripted per test, so despite its name it also plays the accepting backend. Each
// submission is recorded with its damage, and Calls() lets a test count the tries between two
// waits.
struct RefusingRaid : test::NeutralRaidBackend {
    test::ScriptedOperation<RaidAttemptOutcome, int64_t> submissions;

    Task<RaidAttemptOutcome> SubmitAttemptAsync(int64_t damage, std::vector<std::string>) override {
        return submissions.Call(damage);
    }
};

// Being an IRaidSubmissionRecoveryBackend as well is what sends settlement down the journaling
// path. The staging call and the recovery call are both recorded, so a test can see what was saved
// and whether a recovery was asked for.
struct SlowJournal : RefusingRaid, IRaidSubmissionRecoveryBackend {
    test::ScriptedOperation<std::shared_ptr<RaidAttemptOutcome>, std::string> recoveries;
    // Minus one means nothing is staged. An attempt of 0 damage would still count as pending,
    // because HasPendingAttemptSubmission tests for 0 or more.
    int stagedDamage = -1;

    bool HasPendingAttemptSubmission() const override { return stagedDamage >= 0; }
    bool HasQuarantinedAttemptSubmission() const override { return false; }
    bool StageAttemptSubmission(const std::string&, int64_t damage, const std::vector<std::string>&,
                                const FightLog&) override {
        stagedDamage = static_cast<int>(damage);
        return true;
    }
    void AcknowledgeAttemptBegin(const std::string&) override {}
    bool ReleaseQuarantinedAttemptForRetry() override { return false; }
    // Declaring this overload hides the inherited two-argument one, so the using-declaration below
    // brings that back. Calls made here are not counted in submissions.
    Task<RaidAttemptOutcome> SubmitAttemptAsync(std::string, int64_t, std::vector<std::string>) override {
        return FromResult(RaidAttemptOutcome{});
    }
    using RefusingRaid::SubmitAttemptAsync;
    Task<std::shared_ptr<RaidAttemptOutcome>> RecoverPendingAttemptAsync(std::string origin) override {
        return recoveries.Call(origin);
    }
};

class RaidAttemptSettlementTest : public test::SignedInGameTest {
protected:
    // Installs the backend as the current one before describing the attempt, so facts and manager
    // agree on the backend. Tests of the account check rely on this and break the match on
    // purpose.
    RaidAttemptFacts Facts(std::shared_ptr<IRaidBackend> backend) {
        RaidManager::SetBackend(backend);
        return {.ticket = "r4_settled",
                .raidBackend = backend,
                .definition = RaidBossDatabase::Default(),
                .fieldedHeroIds = {"Ada"},
                .endReason = "TurnLimit",
                .damage = 4'000};
    }
};

// The waits are 400 ms and then 800 ms, so the tries fall at about 0, 0.4 and 1.2 seconds. The
// test looks just before and just after each of them.
TEST_F(RaidAttemptSettlementTest, TheDevicesBackendGetsThreeTriesWithGrowingWaits) {
    auto raid = std::make_shared<RefusingRaid>();
    raid->submissions.Answer({.message = "busy"});
    bool handedOver = false;
    EXPECT_TRUE(RaidAttemptSettlement::Settle(Facts(raid), [&] { handedOver = true; }));
    // Checked before any game time passes, so the hand-over callback must run inside Settle and
    // not after the last try.
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(raid->submissions.Calls(), 1);
    game.Wait(0.35);
    EXPECT_EQ(raid->submissions.Calls(), 1);
    game.Wait(0.1);
    EXPECT_EQ(raid->submissions.Calls(), 2);  // after 400 ms
    // The clock now reads 1.05 seconds, still short of 1.2; the next wait takes it to 1.3.
    game.Wait(0.6);
    EXPECT_EQ(raid->submissions.Calls(), 2);
    game.Wait(0.25);
    EXPECT_EQ(raid->submissions.Calls(), 3);  // after 800 more
    // Two more seconds would leave room for a fourth try if the limit were not kept.
    game.Wait(2);
    EXPECT_EQ(raid->submissions.Calls(), 3);
    EXPECT_EQ(Scenes::ActiveName(), "GuildRaid");
}

// A Terminal disposition ends the retries after the first answer. The three-second wait covers
// both retry delays, so one call at the end proves that none was made.
TEST_F(RaidAttemptSettlementTest, ARefusalForGoodIsNotTriedAgainAndGreetsThePlayer) {
    auto raid = std::make_shared<RefusingRaid>();
    raid->submissions.Answer(
        {.message = "No active raid to attack", .failureDisposition = RaidSubmitFailureDisposition::Terminal});
    // The flag is static and outlives a test, so it is put into a known state before settling.
    RaidCombatController::HasUnseenResult = false;
    RaidAttemptSettlement::Settle(Facts(raid), [] {});
    game.Wait(3);
    EXPECT_EQ(raid->submissions.Calls(), 1);
    EXPECT_EQ(Scenes::ActiveName(), "GuildRaid");
    EXPECT_TRUE(Sees("No active raid to attack"));
}

TEST_F(RaidAttemptSettlementTest, AJournalingBackendIsLeftToTheRecoveryAfterFourSeconds) {
    auto raid = std::make_shared<SlowJournal>();
    // The recovery never completes, so only the settlement's own time limit can bring the player
    // back to the lobby.
    raid->recoveries.Hang();
    EXPECT_TRUE(RaidAttemptSettlement::Settle(Facts(raid), [] {}));
    // The damage must be staged by the time Settle returns, because the recovery works from what
    // was journaled.
    EXPECT_EQ(raid->stagedDamage, 4'000);
    ASSERT_EQ(raid->recoveries.Calls(), 1);
    EXPECT_EQ(std::get<0>(raid->recoveries.Arguments(0)), "foreground");
    // At 3.5 seconds the player is still waiting; at 4.5 the four-second limit has passed and the
    // lobby is showing, although the recovery still hangs.
    game.Wait(3.5);
    EXPECT_NE(Scenes::ActiveName(), "GuildRaid");
    game.Wait(1);
    EXPECT_EQ(Scenes::ActiveName(), "GuildRaid");
    EXPECT_EQ(raid->submissions.Calls(), 0);
}

TEST_F(RaidAttemptSettlementTest, AnAcceptedAttemptReportsItsFightsCounts) {
    test::TrackedEvents events;
    auto raid = std::make_shared<RefusingRaid>();
    raid->submissions.Answer({.success = true, .damageDealt = 4'000});
    RaidAttemptFacts facts = Facts(raid);
    facts.bossTurns = 9;
    facts.executionCountered = 1;
    // One countered execution out of 1 + 3 gives the expected counter rate of 0.25.
    facts.executionUncountered = 3;
    facts.cleanseCasts = 2;
    RaidAttemptSettlement::Settle(facts, [] {});
    game.Wait(2);
    const Json completed = events.Last("raid_attempt_completed");
    EXPECT_EQ(completed["damage_dealt"], 4'000);
    EXPECT_EQ(completed["submit_attempts"], 1);
    EXPECT_EQ(completed["boss_turns"], 9);
    EXPECT_EQ(completed["execution_counter_rate"], 0.25);
    EXPECT_EQ(completed["cleanse_casts"], 2);
}

TEST_F(RaidAttemptSettlementTest, AnAttemptOfAnotherAccountSettlesNothing) {
    auto raid = std::make_shared<RefusingRaid>();
    RaidAttemptFacts facts = Facts(raid);
    // Another backend object, even of the same type, is enough to make the attempt foreign.
    RaidManager::SetBackend(std::make_shared<RefusingRaid>());
    EXPECT_FALSE(RaidAttemptSettlement::AccountIsCurrent(facts));
    // Calling Facts again reinstalls the first backend, so the owner's id is the only thing left
    // that can fail the check.
    facts = Facts(raid);
    facts.ownerPlayerId = "someone-else";
    EXPECT_FALSE(RaidAttemptSettlement::AccountIsCurrent(facts));
}

}  // namespace
}  // namespace qv
