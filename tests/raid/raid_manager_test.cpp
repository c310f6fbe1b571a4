// The raid facade over a backend that journals its attempts: one recovery for everyone who asks, its outcome handed to
// the lobby once, and a raid battle left for the lobby with nothing dealt, for its own account only.
#include "raid/raid_manager.h"

#include "engine/scene/scenes.h"
#include "raid/local_raid_backend.h"
#include "raid/raid_backend.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_context.h"
#include "support/neutral_raid_backend.h"
#include "support/scripted_backend.h"
#include "support/scripted_server.h"
#include "support/signed_in_game_test.h"
#include "support/test_account.h"

namespace qv {
namespace {

// Stands in for a backend with a submission journal. The test sets what the journal claims through
// pending and scripts the recovery; the double records what the manager stages and how often it
// reads the status.
struct JournalingRaid : test::NeutralRaidBackend, IRaidSubmissionRecoveryBackend {
    // Answers with an outcome, or null when nothing was recovered; the string is the origin handed
    // to the call.
    test::ScriptedOperation<std::shared_ptr<RaidAttemptOutcome>, std::string> recoveries;
    std::vector<std::tuple<std::string, int64_t, std::vector<std::string>>> staged;
    int statusReads = 0;
    bool pending = false;

    using NeutralRaidBackend::SubmitAttemptAsync;

    // Counted before the neutral answer is given, so a test can tell a shared recovery from a
    // shared status read.
    Task<std::shared_ptr<RaidStatusView>> GetStatusAsync() override {
        ++statusReads;
        return NeutralRaidBackend::GetStatusAsync();
    }
    // Succeeds whatever the party, so a refused begin in these tests comes from the manager and
    // not from here.
    Task<RaidAttemptTicket> BeginAttemptAsync(std::vector<std::string>) override {
        return FromResult(RaidAttemptTicket{.success = true, .ticket = "r4_begun"});
    }

    bool HasPendingAttemptSubmission() const override { return pending; }
    bool HasQuarantinedAttemptSubmission() const override { return false; }
    // Keeps the ticket, damage and heroes in call order and drops the fight log. Returning true
    // tells the manager that the attempt was stored.
    bool StageAttemptSubmission(const std::string& ticket, int64_t damage, const std::vector<std::string>& heroes,
                                const FightLog&) override {
        staged.emplace_back(ticket, damage, heroes);
        return true;
    }
    void AcknowledgeAttemptBegin(const std::string&) override {}
    bool ReleaseQuarantinedAttemptForRetry() override { return false; }
    Task<RaidAttemptOutcome> SubmitAttemptAsync(std::string, int64_t, std::vector<std::string>) override {
        return FromResult(RaidAttemptOutcome{});
    }
    Task<std::shared_ptr<RaidAttemptOutcome>> RecoverPendingAttemptAsync(std::string origin) override {
        return recoveries.Call(origin);
    }
};

// Builds a new object on each call with the same ticket key and error code, so an outcome that
// comes back a second time can be known only by its content, not by its pointer.
std::shared_ptr<RaidAttemptOutcome> Terminal() {
    return std::make_shared<RaidAttemptOutcome>(
        RaidAttemptOutcome{.errorCode = "InvalidTicket",
                           .ticketKey = "sha256:key",
                           .failureDisposition = RaidSubmitFailureDisposition::Terminal});
}

class RaidManagerTest : public test::SignedInGameTest {
protected:
    // The member initializer of raid runs before this body although it is declared below it, so
    // the backend set here is never null.
    RaidManagerTest() {
        GoOnline();
        RaidManager::SetBackend(raid);
    }
    std::shared_ptr<JournalingRaid> raid = std::make_shared<JournalingRaid>();
};

// The recovery hangs while both calls are made, so the second finds the first one's recovery still
// running and joins it. After the release each call goes on to its own status read: one recovery,
// two reads.
TEST_F(RaidManagerTest, TwoScreensAskingForTheStatusShareOneRecovery) {
    raid->recoveries.Hang();
    const auto first = RaidManager::GetStatusAsync();
    const auto second = RaidManager::GetStatusAsync();
    EXPECT_EQ(raid->recoveries.Calls(), 1);
    raid->recoveries.Release(Terminal());
    EXPECT_TRUE(test::Await(first));
    EXPECT_TRUE(test::Await(second));
    EXPECT_EQ(raid->statusReads, 2);

    RaidAttemptOutcome shown;
    // Taking the outcome also removes it, so the second call has nothing to hand over.
    EXPECT_TRUE(RaidManager::TryConsumeRecoveredAttempt(shown));
    EXPECT_EQ(shown.errorCode, "InvalidTicket");
    EXPECT_FALSE(RaidManager::TryConsumeRecoveredAttempt(shown));
    // The same outcome recovered again in this run is not news.
    raid->recoveries.Answer(Terminal());
    test::Await(RaidManager::RecoverPendingAttemptAsync("outbox_recovery"));
    EXPECT_FALSE(RaidManager::TryConsumeRecoveredAttempt(shown));
}

// The backend has to change between the start of the recovery and its release. Whoever awaits the
// old recovery still gets its outcome, but the manager keeps nothing for the lobby to show.
TEST_F(RaidManagerTest, ARecoveryThatEndsAfterTheBackendChangedRecordsNothing) {
    raid->recoveries.Hang();
    const auto recovery = RaidManager::RecoverPendingAttemptAsync("outbox_recovery");
    RaidManager::SetBackend(std::make_shared<JournalingRaid>());
    raid->recoveries.Release(Terminal());
    EXPECT_TRUE(test::Await(recovery));
    RaidAttemptOutcome shown;
    EXPECT_FALSE(RaidManager::TryConsumeRecoveredAttempt(shown));
}

// The null recovery leaves pending true, so the begin is refused with a message and no ticket.
// Once pending is cleared, the same call reaches the backend and succeeds.
TEST_F(RaidManagerTest, ABeginWaitsForThePreviousAttemptToBeSaved) {
    raid->pending = true;
    raid->recoveries.Answer(nullptr);
    EXPECT_EQ(test::Await(RaidManager::BeginAttemptAsync({"Ada"})).message,
              "Saving the previous raid attempt. Reconnect and try again.");
    raid->pending = false;
    EXPECT_TRUE(test::Await(RaidManager::BeginAttemptAsync({"Ada"})).success);
}

TEST_F(RaidManagerTest, LeavingARaidBattleClosesItsAttemptForItsOwnAccountOnly) {
    RaidContext::Select(RaidBossDatabase::Default(), 1'000);
    RaidContext::SetAttemptTicket("r4_mine");  // no server session: nobody's, so the device's own
    // True means that there was a raid battle to leave. The call stages the ticket with 0 damage,
    // clears the context and heads for the lobby, which is why the second call below returns
    // false.
    EXPECT_TRUE(RaidManager::FinalizeOrStageZeroAndReturnToLobby("test_exit"));
    game.Wait(1);
    EXPECT_EQ(Scenes::ActiveName(), "GuildRaid");
    ASSERT_EQ(raid->staged.size(), 1u);
    EXPECT_EQ(std::get<0>(raid->staged[0]), "r4_mine");
    EXPECT_EQ(std::get<1>(raid->staged[0]), 0);
    EXPECT_FALSE(RaidContext::IsActive());
    EXPECT_FALSE(RaidManager::FinalizeOrStageZeroAndReturnToLobby("nothing_to_leave"));
}

// The attempt belongs to P1, whose session was live when the ticket was set. By the time the
// battle is left the server answers as P2, so the player still goes to the lobby but the attempt
// is not staged.
TEST_F(RaidManagerTest, LeavingAnotherAccountsRaidBattleStagesNothing) {
    auto server = std::make_shared<test::ScriptedServer>();
    server->offline = false;
    server->playerId = "P1";
    test::SignIn(server, profile);
    // Set again after the sign-in, so that the staged list checked below is that of the backend in
    // use.
    RaidManager::SetBackend(raid);
    RaidContext::Select(RaidBossDatabase::Default(), 1'000);
    RaidContext::SetAttemptTicket("r4_theirs");
    // Without a recorded owner the empty staged list below would prove nothing about accounts.
    ASSERT_EQ(RaidContext::AttemptOwnerPlayerId(), "P1");
    server->playerId = "P2";  // another account signed in meanwhile
    EXPECT_TRUE(RaidManager::FinalizeOrStageZeroAndReturnToLobby("test_exit"));
    game.Wait(1);
    EXPECT_TRUE(raid->staged.empty());
    EXPECT_EQ(Scenes::ActiveName(), "GuildRaid");
}

// Callers take the same steps whichever backend is set: here staging answers true and recovery
// answers null, so a true from staging does not by itself mean that an attempt is waiting to be
// sent.
TEST_F(RaidManagerTest, TheDevicesOwnRaidKeepsNoJournal) {
    RaidManager::SetBackend(std::make_shared<LocalRaidBackend>());
    EXPECT_FALSE(RaidManager::HasPendingAttemptSubmission());
    EXPECT_TRUE(RaidManager::StageAttemptSubmission("anything", 5, {"Ada"}));
    EXPECT_FALSE(test::Await(RaidManager::RecoverPendingAttemptAsync("outbox_recovery")));
}

}  // namespace
}  // namespace qv
