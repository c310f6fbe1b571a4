/*
 * Checks how an arena result is verified against its stored ticket record, and how that record
 * lives in the preferences until the result is settled. The first tests call the static parser and
 * the envelope check directly, with answers derived from a record and then altered in one field.
 * The fixture tests write a record to the preferences first, because a submission without one ends
 * before any call. They then answer, refuse or delay the call and look at whether the record is
 * still there: a settled result or a terminal refusal removes it, while a busy, contradictory or
 * late answer keeps it.
 */
#include <gtest/gtest.h>

#include "backend/server/requests_fixture.h"
#include "core/records/arena_records.h"
#include "platform/prefs.h"
#include "support/test_log.h"

namespace qv {
namespace {

using test::Await;
using Record = PlayFabBackend::PendingLadderAttackSubmission;

// The prefix and 64 lower-case characters, a form that the envelope check accepts. The same text
// with upper-case characters is refused below.
const std::string kHash = "sha256:" + std::string(64, 'a');

// A complete record for "P1" against "P9". Only the outcome and the two powers vary, as these are
// what the power rule weighs; the tests that need a broken record change a field afterwards.
Record Battle(bool won = true, int attackerPower = 100, int defenderPower = 100) {
    return {.version = 4,
            .ownerPlayerId = "P1",
            .ticket = "T1",
            .targetPlayerId = "P9",
            .attackerWon = won,
            .stageId = "PvP_P9",
            .arenaTicketSchemaVersion = 2,
            .arenaSnapshotRevision = "arena-team-v2",
            .arenaCombatRevision = "combat-3",
            .matchHash = kHash,
            .attackerPower = attackerPower,
            .defenderPower = defenderPower,
            .powerModelVersion = 2,
            .minimumWinRatioBp = 6500,
            .attackerRankAtStart = 12,
            .opponentRankAtStart = 7,
            .challengeKind = "climb",
            .arenaEventId = "arenaclash_20261221",
            .arenaEventScoringVersion = 2,
            .arenaEventBountyPoints = 30};
}

// The answer that the server gives for the record, as a rule-abiding server would.
Json Verdict(const Record& record, bool won, bool adjusted = false) {
    // Ticket, revisions, hash and powers are copied from the record, so they match until a test
    // alters one. A win moves the attacker from rank 12 to the opponent's rank 7, swaps the
    // positions and awards the 30 bounty points; a loss stays at 12, swaps nothing and awards 0.
    return Json::Object({{"success", true},
                         {"attackerWon", won},
                         {"oldRank", 12},
                         {"newRank", won ? 7 : 12},
                         {"positionsSwapped", won},
                         {"alreadyProcessed", false},
                         {"attemptsRemaining", 3},
                         {"ticket", record.ticket},
                         {"arenaSnapshotRevision", record.arenaSnapshotRevision},
                         {"arenaCombatRevision", record.arenaCombatRevision},
                         {"resultAdjusted", adjusted},
                         {"resultAdjustmentReason", adjusted ? "power_integrity_guard" : ""},
                         {"arenaTicketSchemaVersion", 2},
                         {"matchHash", record.matchHash},
                         {"attackerPower", record.attackerPower},
                         {"defenderPower", record.defenderPower},
                         {"powerModelVersion", 2},
                         {"minimumWinRatioBp", 6500},
                         {"arenaEventOpponentRank", 7},
                         {"arenaEventId", record.arenaEventId},
                         {"arenaEventScoringVersion", 2},
                         {"arenaEventPointsAwarded", won ? 30 : 0},
                         {"arenaEventScore", 30},
                         {"arenaEventProgressAdded", true},
                         {"arenaEventBountyAlreadyClaimedToday", false},
                         {"arenaEventCompletedBattles", 1}});
}

// Takes the answer by value, so each case alters its own copy and leaves the other fields as
// Verdict made them.
Json With(Json answer, std::string_view key, Json value) {
    answer.Set(key, std::move(value));
    return answer;
}

// Folds three outcomes into one text. A well-formed refusal is a parsed answer and gives "refusal
// " with its code; only an answer that the parser rejects gives the error text.
std::string Check(const Json& answer, const Record& record) {
    std::string error;
    const auto accepted = PlayFabBackend::TryParseValidatedLadderAttackResponse(answer, record, error);
    return accepted ? (accepted->success ? "accepted" : "refusal " + accepted->errorCode) : error;
}

TEST(LadderAttackValidation, AVerdictMustMatchItsTicketAndThePowerRule) {
    const Record weakWin = Battle(true, 60, 100);  // 60 x 10000 is below 100 x 6500
    // 65 x 10000 and 100 x 6500 are both 650000, and the rule guards only a power strictly below
    // the limit.
    const Record evenWin = Battle(true, 65, 100);  // equal: not guarded
    const Record loss = Battle(false);
    const Record win = Battle(true);
    struct Case {
        const char* name;
        Json answer;
        // A reference, so the records above must outlive the list of cases.
        const Record& record;
        std::string expected;
    };
    // Each wrong answer differs from a matching one in a single point, such as 31 points against a
    // bounty of 30 or opponent rank 6 against 7. The rank 3.0 is refused although its value is
    // whole, because it is written as a floating-point number. An answer with success false needs
    // a code, and a success that is not a boolean is no verdict at all.
    const std::vector<Case> cases = {
        {"a weak win stands as an adjusted loss", With(Verdict(weakWin, false, true), "positionsSwapped", false),
         weakWin, "accepted"},
        {"a weak win confirmed", Verdict(weakWin, true), weakWin,
         "Arena result does not match the exact power-integrity rule."},
        {"an even win", Verdict(evenWin, true), evenWin, "accepted"},
        {"a loss turned into a win", Verdict(loss, true), loss,
         "Arena result does not match the exact power-integrity rule."},
        {"a swap on a loss", With(Verdict(loss, false), "positionsSwapped", true), loss,
         "Arena rank or event result changed after authorization."},
        {"rank zero", With(Verdict(win, true), "oldRank", 0), win,
         "Arena success response is missing mandatory result fields."},
        {"a rank with a fraction", With(Verdict(win, true), "oldRank", 3.0), win,
         "Arena success response is missing mandatory result fields."},
        {"another ticket", With(Verdict(win, true), "ticket", "T2"), win,
         "Arena success response does not match its immutable v2 ticket."},
        {"changed powers", With(Verdict(win, true), "defenderPower", 99), win,
         "Arena result power data changed after battle authorization."},
        {"another opponent rank", With(Verdict(win, true), "arenaEventOpponentRank", 6), win,
         "Arena rank or event result changed after authorization."},
        {"points above the bounty", With(Verdict(win, true), "arenaEventPointsAwarded", 31), win,
         "Arena rank or event result changed after authorization."},
        {"a refusal", Json::Object({{"success", false}, {"errorCode", "arena_ticket_expired"}}), win,
         "refusal arena_ticket_expired"},
        {"a refusal without a code", Json::Object({{"success", false}}), win,
         "Arena rejection is missing its error code."},
        {"no success state", Json::Object({{"success", "yes"}}), win,
         "Arena result is missing its boolean success state."},
    };
    for (const Case& c : cases) EXPECT_EQ(Check(c.answer, c.record), c.expected) << c.name;
}

TEST(LadderAttackValidation, TheEnvelopeNeedsALowerCaseHash) {
    Record record = Battle();
    EXPECT_TRUE(PlayFabBackend::ValidArenaPendingEnvelope(&record));
    record.matchHash = "sha256:" + std::string(64, 'A');
    EXPECT_FALSE(PlayFabBackend::ValidArenaPendingEnvelope(&record));
    record.version = 1;
    EXPECT_FALSE(PlayFabBackend::ValidArenaPendingEnvelope(&record)) << "a first version has no envelope";
}

class LadderAttack : public test::RequestsTest {
protected:
    std::string Key() const { return PlayFabBackend::PendingLadderResultKey(kPlayer); }
    // Puts the record where the backend looks for it, as if the battle had been fought and its
    // result stored earlier. A second call replaces the first record, since the key depends on the
    // player alone.
    void Journal(const Record& record) { Prefs::SetString(Key(), ToJsonText(record)); }
    // A refusal in form, but one that must not settle the result.
    Json Busy() { return Json::Object({{"success", false}, {"errorCode", "arena_processing"}}); }
};

// The client does not make up a record from the caller's arguments: without a ticket the
// submission ends by itself.
TEST_F(LadderAttack, WithoutItsVerifiedTicketNothingIsJournalledOrSent) {
    const LadderAttackResult result = Await(backend->SubmitLadderAttack("P9", true));
    EXPECT_EQ(result.errorCode, "missing_ticket");
    EXPECT_FALSE(Prefs::HasKey(Key()));
    EXPECT_EQ(Pending(), 0u);
}

TEST_F(LadderAttack, AJournalledResultIsSentOnceForBothCallersAndRemovedWhenSettled) {
    const Record record = Battle();
    Journal(record);
    // The second submission names the same battle and joins the first, so one call goes out and
    // one answer completes both tasks.
    const auto first = backend->SubmitLadderAttack("P9", true);
    const auto second = backend->SubmitLadderAttack("P9", true);
    // A different target cannot share the running submission and is turned away while that one is
    // still open.
    EXPECT_EQ(Await(backend->SubmitLadderAttack("P8", true)).errorMessage,
              "Another Arena result is still being submitted");
    ASSERT_TRUE(StepUntilSentOrDone(first));
    EXPECT_EQ(Pending(), 1u);
    EXPECT_EQ(Parameter()["ticket"], "T1");
    EXPECT_EQ(Parameter()["matchHash"], kHash);
    Answer(Verdict(record, true));
    EXPECT_TRUE(Await(first).success);
    EXPECT_EQ(Await(second).newRank, 7);
    EXPECT_FALSE(Prefs::HasKey(Key()));
    EXPECT_EQ(profile->pvpDailyAttacks, 3);
}

TEST_F(LadderAttack, BusyAnswersAreRetriedFiveTimesAndTheRecordKept) {
    Journal(Battle());
    const auto submission = backend->SubmitLadderAttack("P9", true);
    int calls = 0;
    // StepUntilSentOrDone is also true when the task has ended, so it is Pending() that ends the
    // loop. Its limit applies anew to each wait between two tries.
    while (StepUntilSentOrDone(submission) && Pending() > 0) {
        ++calls;
        Answer(Busy());
    }
    // The first send and five retries.
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(Await(submission).errorCode, "arena_processing");
    EXPECT_TRUE(Prefs::HasKey(Key())) << "sent again later with the same ticket";
}

TEST_F(LadderAttack, AnUncertainAnswerIsRetriedOnceAndATerminalRefusalRemovesTheRecord) {
    const Record record = Battle();
    Journal(record);
    const auto contradicted = backend->SubmitLadderAttack("P9", true);
    // Both answers report success but give attacker power 1 where the record has 100. That
    // contradicts the ticket without proving a refusal, so after the second one the record stays.
    for (int call = 0; call < 2; ++call) {
        ASSERT_TRUE(StepUntilSentOrDone(contradicted));
        Answer(With(Verdict(record, true), "attackerPower", 1));
    }
    EXPECT_EQ(Await(contradicted).errorCode, "parse_error");
    EXPECT_TRUE(Prefs::HasKey(Key()));

    // The record kept above is enough for a new submission to go out.
    const auto refused = backend->SubmitLadderAttack("P9", true);
    ASSERT_TRUE(StepUntilSentOrDone(refused));
    // Unlike the busy code, this refusal is final, and sending the same ticket again would gain
    // nothing.
    Answer(Json::Object({{"success", false}, {"errorCode", "arena_ticket_expired"}}));
    EXPECT_EQ(Await(refused).errorCode, "arena_ticket_expired");
    EXPECT_FALSE(Prefs::HasKey(Key()));
}

TEST_F(LadderAttack, AResultForAnotherBattleWaitsForTheStoredOneAndAnInvalidRecordIsDropped) {
    Journal(Battle());
    // The stored record says that the attacker won and the caller says that he lost, so they are
    // not the same battle. The call is refused and the stored record stays in place.
    EXPECT_EQ(Await(backend->SubmitLadderAttack("P9", false)).errorMessage,
              "A previous Arena result must be verified first");
    Record broken = Battle();
    // Upper-case characters make the envelope invalid. The record is then dropped with a log line,
    // and the submission ends as if none had been stored.
    broken.matchHash = "sha256:" + std::string(64, 'A');
    Journal(broken);
    EXPECT_EQ(Await(backend->SubmitLadderAttack("P9", true)).errorCode, "missing_ticket");
    EXPECT_TRUE(test::WasLogged("[PlayFab] Discarding an invalid pending Arena result for P1"));
    EXPECT_FALSE(Prefs::HasKey(Key()));
}

TEST_F(LadderAttack, AnAccountSwitchKeepsTheResultForItsAccount) {
    Journal(Battle());
    const auto submission = backend->SubmitLadderAttack("P9", true);
    ASSERT_TRUE(StepUntilSentOrDone(submission));
    // The account changes while the call is open, so a verdict that would otherwise be accepted
    // arrives for a player who is no longer signed in.
    SwitchAccount();
    Answer(Verdict(Battle(), true));
    EXPECT_EQ(Await(submission).errorCode, "account_changed");
    // Key() is built from "P1", so this looks at the record of the first account, not at one of
    // "P2".
    EXPECT_TRUE(Prefs::HasKey(Key()));
}

}  // namespace
}  // namespace qv
