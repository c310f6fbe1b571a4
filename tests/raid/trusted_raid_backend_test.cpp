// The online raid backend against a service that the test answers by hand: the journals that carry an attempt through
// a kill, the claim's request id, and what it takes from the service's answers.
#include <gtest/gtest.h>

#include "backend/server/requests_fixture.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "platform/prefs.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_boss_definition.h"
#include "raid/server/raid_server_contract.h"
#include "raid/server/trusted_play_fab_raid_backend.h"
#include "support/test_log.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

using test::Await;
using Disposition = RaidSubmitFailureDisposition;
// Other tests pass these three in another order, or with a padded or repeated name, and still mean
// the same party. A list of four different names is turned away before anything is sent.
const std::vector<std::string> kParty{"Ada", "Bran", "Cael"};
// Has the form that IsValidTicket accepts: the prefix r4_ followed by at least five characters.
// Staging, submission and recovery must all name this same ticket, since a staged attempt refuses
// another.
const std::string kTicket = "r4_0123456789abcdef";

// Each request is driven by hand: start the task, step until its request is sent, look at
// Parameter(), answer or lose it, then await the task. Journals are kept in Prefs and so outlive
// the backend object, which lets a test play a kill by putting a new object in its place.
class TrustedRaidBackendTest : public test::RequestsTest {
protected:
    // A test replaces this pointer to stand for the next run of the game. The fixture's backend
    // and Prefs stay as they are, so the new object has to find an unfinished attempt in the
    // journals.
    std::shared_ptr<TrustedPlayFabRaidBackend> raid = std::make_shared<TrustedPlayFabRaidBackend>(backend);

    // The pool figures agree with each other: 700,000 left at a fraction of 0.7 means a pool of
    // 1,000,000. The damageCap of 50,000 and the personal snapshot of 20,000,000 differ on
    // purpose, so that a mix-up of the two would show in the ticket's personalDamageCap.
    static Json Begun(const std::string& ticket = kTicket) {
        return Json::Object({{"ok", true},
                             {"ticket", ticket},
                             {"damageCap", 50'000},
                             {"partyPower", 9'000},
                             {"remainingHP", 700'000},
                             {"startPoolFraction", 0.7},
                             {"attemptsRemaining", 2},
                             {"personalDamageCapSnapshot", 20'000'000}});
    }
    // Follows on from Begun(): an accepted 5,000 leaves 695,000 of its 700,000, and the personal
    // total equals the damage because no earlier attempt is counted.
    static Json Accepted(int64_t damage) {
        return Json::Object({{"ok", true},
                             {"acceptedDamage", damage},
                             {"newPersonalTotal", damage},
                             {"remainingHP", 700'000 - damage}});
    }
    // The message repeats the code behind a prefix, so a test can tell the service's own words
    // from a text that the game chose itself.
    static Json Refused(const std::string& error) {
        return Json::Object({{"ok", false}, {"error", error}, {"message", "refused: " + error}});
    }
    // Begins an attempt and answers it with the ticket.
    RaidAttemptTicket BeginAnswered() {
        const auto begin = raid->BeginAttemptAsync(kParty);
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot stand
        // in a function that returns a ticket. The step comes first since Answer() needs a request
        // that is already waiting.
        EXPECT_TRUE(StepUntilSentOrDone(begin));
        Answer(Begun());
        return Await(begin);
    }
    // Journals are stored per account, under a prefix and a hash of the owner, so a lookup has to
    // use the hash of the player who is signed in.
    std::string Key(const char* prefix) const { return prefix + TrustedPlayFabRaidBackend::OwnerHash(kPlayer); }
};

// Follows one attempt through its whole life: the begin journal, the staged figure that replaces
// it, one submission, and no journal after the service accepts.
TEST_F(TrustedRaidBackendTest, AFoughtAttemptIsJournaledAndSentAsStaged) {
    const RaidAttemptTicket ticket = BeginAnswered();
    ASSERT_TRUE(ticket.success);
    EXPECT_EQ(ticket.personalDamageCap, 20'000'000);
    EXPECT_EQ(ticket.startRemainingPoolHP, 700'000);
    EXPECT_TRUE(raid->HasPendingAttemptSubmission());  // the begin journal holds the party and its ticket
    // The padded " Ada" is trimmed and the second "Ada" dropped, which leaves the three heroes
    // that began, so the staging matches its ticket.
    EXPECT_TRUE(raid->StageAttemptSubmission(kTicket, 5'000, {" Ada", "Bran", "Cael", "Ada"}));
    // Staging takes over from the begin journal. If both stayed, a later recovery could close the
    // attempt with zero although a figure had been fought for.
    EXPECT_FALSE(Prefs::HasKey(Key(TrustedPlayFabRaidBackend::PendingBeginPrefsPrefix)));
    // While one attempt is staged, a different ticket is refused, so the stored figure cannot be
    // overwritten by another battle.
    EXPECT_FALSE(raid->StageAttemptSubmission("r4_another1", 1, kParty));

    // The 9,000 here disagrees with the staged 5,000 on purpose. The journal wins, so the request
    // and both outcomes carry 5,000, and a caller cannot change the figure after staging.
    const auto submit = raid->SubmitAttemptAsync(kTicket, 9'000, kParty);
    const auto again = raid->SubmitAttemptAsync(kTicket, 9'000, kParty);
    ASSERT_TRUE(StepUntilSentOrDone(submit));
    EXPECT_EQ(Pending(), 1u);  // the second waits on the first
    EXPECT_EQ(Parameter()["damageDealt"].AsInt64(), 5'000);
    // Four names were staged, but the normalised party of three is what goes out.
    EXPECT_EQ(Parameter()["heroIdsUsed"].Size(), 3u);
    Answer(Accepted(5'000));
    const RaidAttemptOutcome outcome = Await(submit);
    EXPECT_TRUE(outcome.success);
    // Counts the sendings of this attempt. One is right here although two calls were made, because
    // the second call shared the first one's request.
    EXPECT_EQ(outcome.submitAttempts, 1);
    EXPECT_EQ(outcome.ticketKey, TrustedPlayFabRaidBackend::TicketKey(kTicket));
    // The second caller gets the outcome of the shared request without an answer of its own.
    EXPECT_EQ(Await(again).damageDealt, 5'000);
    EXPECT_FALSE(raid->HasPendingAttemptSubmission());
}

// A kill between begin and staging leaves a ticket but no damage figure. The attempt is still open
// at the service, so the next run closes it with zero instead of leaving the party reserved.
TEST_F(TrustedRaidBackendTest, AKillBeforeStagingIsClosedWithNothingDealtUnderItsTicket) {
    ASSERT_TRUE(BeginAnswered().success);
    // The game is killed in the battle; the next run's backend finds the begin journal.
    raid = std::make_shared<TrustedPlayFabRaidBackend>(backend);
    const auto recovery = raid->RecoverPendingAttemptAsync("outbox_recovery");
    ASSERT_TRUE(StepUntilSentOrDone(recovery));
    EXPECT_EQ(FunctionName(), "RaidSubmitAttempt");
    EXPECT_EQ(Parameter()["ticket"].AsString(), kTicket);
    EXPECT_EQ(Parameter()["damageDealt"].AsInt64(), 0);
    Answer(Accepted(0));
    const auto outcome = Await(recovery);
    ASSERT_TRUE(outcome);
    // The caller asked as "outbox_recovery", but the journal that was found decides the origin
    // that is reported.
    EXPECT_EQ(outcome->recoveryOrigin, "begin_recovery");
    EXPECT_FALSE(raid->HasPendingAttemptSubmission());
    // With no journal left the recovery finishes with an empty optional and needs no answer from
    // the test.
    EXPECT_FALSE(Await(raid->RecoverPendingAttemptAsync("outbox_recovery")));
}

// Once a figure is staged, a restart must send that figure and not the zero of a begin recovery.
TEST_F(TrustedRaidBackendTest, AKillDuringTheSubmissionSendsTheSameFigureAtTheNextStart) {
    ASSERT_TRUE(BeginAnswered().success);
    ASSERT_TRUE(raid->StageAttemptSubmission(kTicket, 12'345, kParty));
    const auto lost = raid->SubmitAttemptAsync(kTicket, 12'345, kParty);
    ASSERT_TRUE(StepUntilSentOrDone(lost));
    // The request ends without an answer, so the game cannot tell whether the service counted it.
    // The journal therefore has to keep both ticket and figure.
    Lose();
    raid = std::make_shared<TrustedPlayFabRaidBackend>(backend);
    // An origin that is not known is not passed on: the outcome below reports "outbox_recovery" in
    // its place.
    const auto recovery = raid->RecoverPendingAttemptAsync("bogus");
    ASSERT_TRUE(StepUntilSentOrDone(recovery));
    EXPECT_EQ(Parameter()["damageDealt"].AsInt64(), 12'345);
    Answer(Accepted(12'345));
    const auto outcome = Await(recovery);
    // One sending before the kill and one after it. The count is kept with the journal, since the
    // new backend object never saw the first.
    EXPECT_EQ(outcome->submitAttempts, 2);
    EXPECT_EQ(outcome->recoveryOrigin, "outbox_recovery");
}

TEST_F(TrustedRaidBackendTest, TheServicesVerdictDecidesWhatBecomesOfTheJournal) {
    // The field kept says whether the journal must outlive the refusal. A terminal verdict drops
    // it, a retryable one keeps it for another sending, and a quarantined one keeps it but holds
    // it back.
    struct Case {
        const char* error;
        Disposition disposition;
        bool kept;
    };
    for (const Case c :
         {Case{"InvalidTicket", Disposition::Terminal, false},
          Case{"ReservationFailed", Disposition::Quarantined, true}, Case{"Busy", Disposition::Retryable, true}}) {
        SCOPED_TRACE(c.error);
        // The same backend object serves all three cases, so the journal that one case keeps has
        // to be wiped before the next one begins.
        Prefs::DeleteAll();
        ASSERT_TRUE(BeginAnswered().success);
        // No staging call comes before this one: the submission has to work directly from an
        // answered begin.
        const auto submit = raid->SubmitAttemptAsync(kTicket, 100, kParty);
        ASSERT_TRUE(StepUntilSentOrDone(submit));
        Answer(Refused(c.error));
        const RaidAttemptOutcome outcome = Await(submit);
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(outcome.failureDisposition, c.disposition);
        EXPECT_EQ(outcome.errorCode, c.error);
        EXPECT_EQ(raid->HasPendingAttemptSubmission(), c.kept);
    }
    // The quarantined one stays unsent until it is released.
    Prefs::DeleteAll();
    ASSERT_TRUE(BeginAnswered().success);
    const auto submit = raid->SubmitAttemptAsync(kTicket, 100, kParty);
    ASSERT_TRUE(StepUntilSentOrDone(submit));
    Answer(Refused("ReservationFailed"));
    Await(submit);
    EXPECT_TRUE(raid->HasQuarantinedAttemptSubmission());
    // The held attempt is reported rather than passed over: the optional has a value with the
    // quarantined disposition, while nothing is sent, as the count of zero requests shows.
    const auto held = Await(raid->RecoverPendingAttemptAsync("outbox_recovery"));
    EXPECT_EQ(held->failureDisposition, Disposition::Quarantined);
    EXPECT_EQ(Pending(), 0u);
    // Releasing sends nothing by itself. It lifts the hold, and the recovery that follows sends
    // the attempt.
    EXPECT_TRUE(raid->ReleaseQuarantinedAttemptForRetry());
    const auto resent = raid->RecoverPendingAttemptAsync("outbox_recovery");
    ASSERT_TRUE(StepUntilSentOrDone(resent));
    Answer(Accepted(100));
    EXPECT_TRUE(Await(resent)->success);
}

// The service freezes the party as it stands there when the attempt begins, and the game fights with the heroes that it
// shows: an upgrade still queued is confirmed first, and a queue that waiting cannot settle reserves nothing.
TEST_F(TrustedRaidBackendTest, ABeginWaitsForTheUpgradesInFlight) {
    namespace Queue = OptimisticUpgradeCoordinator;
    const std::string requestId = QueueHeroLevel();

    // The test leaves the upgrade's request unanswered, so the quiesce ends with the queue still
    // unsettled. The begin that follows is then refused at once instead of waiting.
    Await(Queue::QuiesceForAuthoritativeRecoveryAsync(250));
    const RaidAttemptTicket held = Await(raid->BeginAttemptAsync(kParty));
    EXPECT_FALSE(held.success);
    EXPECT_EQ(held.message, "Your upgrades are still syncing. Please retry.");
    // The queue is checked before the begin journal is written. A journal left here would tie the
    // player to this party although the service was never asked.
    EXPECT_FALSE(raid->HasPendingAttemptSubmission()) << "no party is reserved";

    // With the queue running again a begin waits for it rather than refusing.
    Queue::ResumePendingAfterConnectivity();
    const auto begin = raid->BeginAttemptAsync(kParty);
    // Three seconds give a begin that ignored the queue time to send its request. The one request
    // that is waiting is the upgrade's.
    test::StepSeconds(3);
    EXPECT_EQ(Pending(), 1u) << "the attempt began before the upgrade was confirmed";
    // Answers the upgrade, which lets the waiting begin go on; the name check below proves that
    // the next request is the begin.
    ConfirmHeroLevel(requestId);
    ASSERT_TRUE(StepUntilSentOrDone(begin));
    EXPECT_EQ(FunctionName(), "RaidBeginAttempt");
    Answer(Begun());
    EXPECT_TRUE(Await(begin).success);
}

// A begin that gets no answer may still have reserved its party at the service, so the journal
// stays and binds the player to that party until a verdict comes.
TEST_F(TrustedRaidBackendTest, ABeginAsksTwiceThenGivesUpAndRefusesAnotherPartyWhileOneIsReserved) {
    const auto begin = raid->BeginAttemptAsync(kParty);
    ASSERT_TRUE(StepUntilSentOrDone(begin));
    Lose();
    // The second ask is not immediate, so the test steps for up to 30 seconds until it appears.
    // Losing that one too ends the begin with a network error.
    ASSERT_TRUE(test::StepUntil([&] { return Pending() > 0; }, 30));
    Lose();
    const RaidAttemptTicket failed = Await(begin, 60);
    EXPECT_EQ(failed.error, RaidErrorCode::NetworkError);
    EXPECT_EQ(failed.message, "Could not reach the raid server");
    // A different party is turned away without a request while Ada, Bran and Cael are reserved.
    EXPECT_EQ(Await(raid->BeginAttemptAsync({"Dunn"})).message, "Reconnect to close the reserved raid party first");
    // Four heroes get the message about the party and not the one about the reservation, so the
    // party's form is checked first.
    EXPECT_EQ(Await(raid->BeginAttemptAsync({"A", "B", "C", "D"})).message, "Raid party could not be verified");
    // A terminal refusal lets the party go.
    const auto refused = raid->BeginAttemptAsync({"Cael", "Ada", "Bran"});
    // The same three heroes in another order count as the reserved party, so this begin is sent
    // and not turned away.
    ASSERT_TRUE(StepUntilSentOrDone(refused));
    Answer(Refused("HeroAlreadyUsed"));
    EXPECT_EQ(Await(refused).error, RaidErrorCode::NoHeroesLeft);
    EXPECT_FALSE(raid->HasPendingAttemptSubmission());
}

// One request id stands for one claim across repeats, so that the service can recognise a claim it
// has already seen.
TEST_F(TrustedRaidBackendTest, AClaimKeepsItsRequestIdUntilTheServiceHasAnsweredIt) {
    const auto first = raid->ClaimRewardsAsync(nullptr);
    ASSERT_TRUE(StepUntilSentOrDone(first));
    const std::string id = Parameter()["requestId"].AsString();
    EXPECT_TRUE(RaidServerContract::IsValidClaimRequestId(id));
    // "Busy" settles nothing: the claim may be asked again, and the id has to be kept for that.
    Answer(Refused("Busy"));
    EXPECT_FALSE(Await(first).success);

    const auto second = raid->ClaimRewardsAsync(nullptr);
    ASSERT_TRUE(StepUntilSentOrDone(second));
    EXPECT_EQ(Parameter()["requestId"].AsString(), id);
    Answer(Json::Object({{"ok", true}, {"gold", 12'000}, {"epic", 2}, {"tiersClaimed", 1}}));
    const RaidClaimResult paid = Await(second);
    EXPECT_TRUE(paid.success);
    // Thousands are grouped, and kinds of reward that were not paid are left out. The number of
    // tiers claimed does not appear in the text.
    EXPECT_EQ(paid.summary, "Claimed: 12,000 gold, 2x Epic relic shards");

    const auto third = raid->ClaimRewardsAsync(nullptr);
    ASSERT_TRUE(StepUntilSentOrDone(third));
    // The paid answer settled the claim, so the next one starts with a new id. With the old id it
    // could pass for a repeat of the claim just paid.
    EXPECT_NE(Parameter()["requestId"].AsString(), id);
    Answer(Refused("NothingToClaim"));
    EXPECT_EQ(Await(third).summary, "refused: NothingToClaim");
}

TEST_F(TrustedRaidBackendTest, AnAnswerForAnotherAccountChangesNothing) {
    const auto status = raid->GetStatusAsync();
    ASSERT_TRUE(StepUntilSentOrDone(status));
    // The switch falls between request and answer. The answer is a good one, but it belongs to the
    // account that asked, so the task ends empty.
    SwitchAccount();
    Answer(Json::Object({{"ok", true}, {"state", 2}}));
    EXPECT_FALSE(Await(status));
}

TEST_F(TrustedRaidBackendTest, StartAndEndMapTheServicesRefusals) {
    const auto unknown = raid->StartRaidAsync("", RaidDifficulty::Hard, true);
    ASSERT_TRUE(StepUntilSentOrDone(unknown));
    // The hard difficulty travels as the number 1, together with the player's confirmation of a
    // hard start.
    EXPECT_EQ(Parameter()["difficultyTier"].AsInt(), 1);
    EXPECT_TRUE(Parameter()["confirmHardStart"].AsBool());
    // An unknown code without a message: the error becomes Unknown and the text falls back to the
    // game's own wording.
    Answer(Json::Object({{"ok", false}, {"error", "Sideways"}}));
    const RaidOpResult refused = Await(unknown);
    EXPECT_EQ(refused.error, RaidErrorCode::Unknown);
    EXPECT_EQ(refused.message, "Could not start raid");

    const auto lost = raid->EndRaidAsync();
    ASSERT_TRUE(StepUntilSentOrDone(lost));
    Lose();
    // A lost request is told apart from a refusal: it gives NetworkError and the text about
    // reaching the server.
    const RaidOpResult unreached = Await(lost, 30);
    EXPECT_EQ(unreached.error, RaidErrorCode::NetworkError);
    EXPECT_EQ(unreached.message, "Could not reach the raid server");
}

TEST_F(TrustedRaidBackendTest, ABeginBoundToAnotherRaidIsReportedOnceInSixHours) {
    test::TrackedEvents events;
    for (int begin = 0; begin < 2; ++begin) {
        // Each round starts without stored journals. The event is still counted once after the
        // second round, so the limit on reporting does not depend on what this wipes.
        Prefs::DeleteAll();
        const auto refused = raid->BeginAttemptAsync(kParty);
        ASSERT_TRUE(StepUntilSentOrDone(refused));
        // The next eligible time lies 13 x 3,600,000 = 46,800,000 ms ahead. The event reports
        // these 13 hours as the bucket 18, not as an exact figure.
        Answer(Json::Object(
            {{"ok", false},
             {"error", "RaidWindowBound"},
             {"raidParticipationPolicyVersion", 1},
             {"nextRaidEligibleAtUtc", static_cast<double>(Clock::UtcNow().UnixMilliseconds()) + 13.0 * 3'600'000}}));
        const RaidAttemptTicket ticket = Await(refused);
        EXPECT_EQ(ticket.error, RaidErrorCode::RaidParticipationCooldown);
        EXPECT_FALSE(ticket.raidParticipationEligible);
        // Being bound to another raid is final for this begin, so the party is let go and not kept
        // for a retry.
        EXPECT_FALSE(raid->HasPendingAttemptSubmission());
    }
    EXPECT_EQ(events.Count("raid_participation_cadence_blocked"), 1);
    EXPECT_EQ(events.Last("raid_participation_cadence_blocked")["retry_after_hours_bucket"].AsInt(), 18);
}

// A status answer as the service gives it for a player who has dealt 150,000 damage.
RaidCloud::StatusResult Status() {
    RaidCloud::StatusResult a;
    a.ok = true;
    a.state = 2;
    // A boss that the database does not know, so the view has to fall back to the default boss for
    // the names of the tiers.
    a.raidBossId = "Nobody";
    a.raidTierContractVersion = 1;
    a.raidTierCombatRevision = "duzezo-hard-combat-v1";
    a.hardTierAvailable = true;
    a.maxPoolHP = 1'000'000;
    a.totalDamage = 400'000;
    a.myTotalDamage = 150'000;
    a.maxAttempts = 5;
    // More attempts than the maximum of 5: the view is expected to cut this to 5.
    a.myAttemptsRemaining = 9;
    a.personalDamageCapSnapshot = 20'000'000;
    // Above what the view lets through: 45 comes out as 30.
    a.rewardGoldBonusPercent = 45;
    // Thresholds have to rise, with one reward for each. The player's 150,000 passes 100,000 but
    // not 200,000, which makes one earned tier, the number given below.
    a.thresholdSnapshot = std::vector<int64_t>{100'000, 200'000};
    a.rewardTierSnapshot = std::vector<std::optional<RaidCloud::CloudRaidReward>>{
        RaidCloud::CloudRaidReward{.gold = 1'000}, RaidCloud::CloudRaidReward{.gold = 2'000, .epic = 1}};
    a.rewardKillSnapshot = RaidCloud::CloudRaidReward{.gold = 5'000, .heroId = "Zure", .heroShards = 5};
    a.rewardRevision = "rev-1";
    a.myEarnedTiers = 1;
    // The player's own row stands second although it has the larger total, so the view has to
    // bring it to the front.
    a.contributions = {RaidCloud::CloudContribution{.playerId = "P2", .totalDamage = 10},
                       RaidCloud::CloudContribution{.playerId = "P1", .totalDamage = 150'000}};
    return a;
}

TEST(TrustedRaidStatusTest, AStatusIsReadFieldByFieldAndItsRewardsOnlyWhenTheyAreConsistent) {
    // Built from plain values without a request. The empty name given for the player is what makes
    // the own row read "You" below.
    const auto view = TrustedPlayFabRaidBackend::BuildStatusView(Status(), "P1", "");
    EXPECT_EQ(view->state, RaidState::Active);
    EXPECT_EQ(view->myAttemptsRemaining, 5);
    EXPECT_EQ(view->personalDamageCap, 20'000'000);
    EXPECT_TRUE(view->hardTierAvailable);
    EXPECT_TRUE(view->rewardSnapshotAvailable);
    EXPECT_EQ(view->rewardGoldBonusPercent, 30);
    // An unknown boss's tiers are named after the default boss's.
    EXPECT_EQ(view->rewardTierSnapshot[0].label,
              RaidBossDatabase::Default()->RewardTiersFor(RaidDifficulty::Normal)[0].label);
    EXPECT_EQ(view->contributions.front().playerId, "P1");
    ASSERT_TRUE(view->myContribution);
    EXPECT_EQ(view->myContribution->playerName, "You");

    // Each entry spoils one part of an otherwise consistent answer. For example, two earned tiers
    // would need 200,000 damage, but the answer reports 150,000.
    const std::vector<std::pair<const char*, std::function<void(RaidCloud::StatusResult&)>>> broken{
        {"thirteen tiers", [](auto& a) { a.thresholdSnapshot->assign(13, 1); }},
        {"a repeated threshold", [](auto& a) { a.thresholdSnapshot = std::vector<int64_t>{100, 100}; }},
        {"another featured hero", [](auto& a) { a.rewardKillSnapshot->heroId = "Bran"; }},
        {"earned tiers that disagree", [](auto& a) { a.myEarnedTiers = 2; }},
        {"no kill reward", [](auto& a) { a.rewardKillSnapshot.reset(); }}};
    for (const auto& [what, damage] : broken) {
        SCOPED_TRACE(what);
        // A fresh copy for each entry, so that one damage does not carry over and hide whether the
        // next is noticed.
        RaidCloud::StatusResult answer = Status();
        damage(answer);
        const auto damaged = TrustedPlayFabRaidBackend::BuildStatusView(answer, "P1", "Ann");
        // Rewards are taken whole or not at all: one contradiction empties the tiers too. The rest
        // of the status, such as the size of the pool, is still read.
        EXPECT_FALSE(damaged->rewardSnapshotAvailable);
        EXPECT_TRUE(damaged->rewardTierSnapshot.empty());
        EXPECT_EQ(damaged->maxPoolHP, 1'000'000);
    }
    RaidCloud::StatusResult otherRevision = Status();
    // The service still says that the hard tier is available, but the game offers it only for the
    // combat revision that it knows.
    otherRevision.raidTierCombatRevision = "duzezo-hard-combat-v2";
    EXPECT_FALSE(TrustedPlayFabRaidBackend::BuildStatusView(otherRevision, "P1", "")->hardTierAvailable);
}

TEST(RaidServerContractTest, TicketsPartiesErrorsAndTimes) {
    using namespace RaidServerContract;
    // Five characters after the prefix are the least; four are too few and 78 too many. A dot or a
    // capital R in the prefix also fails.
    EXPECT_TRUE(IsValidTicket("r4_abcde"));
    for (const std::string& bad : {std::string("r4_abcd"), "r4_" + std::string(78, 'a'), std::string("r4_ab.cd"),
                                   std::string("R4_abcde"), std::string()})
        EXPECT_FALSE(IsValidTicket(bad)) << bad;
    // Equal after trimming, dropping repeats and ignoring the order: both sides come down to Ada
    // and Bran.
    EXPECT_TRUE(SameParty({" Ada", "Bran"}, {"Bran", "Ada", "Ada"}));
    // Blank names are dropped, which leaves an empty party, and that is not a valid one.
    EXPECT_FALSE(IsValidParty(NormalizeHeroIds({"", " ", ""})));
    EXPECT_FALSE(IsValidParty(NormalizeHeroIds({"A", "B", "C", "D"})));
    EXPECT_EQ(MapError("RaidWindowBound"), RaidErrorCode::RaidParticipationCooldown);
    EXPECT_EQ(MapError("noguild"), RaidErrorCode::Unknown);
    // Zero stands for no time and stays zero, instead of becoming the ticks of 1970.
    EXPECT_EQ(MsToTicks(0), 0);
    // Ticks are 100 ns counted from year 1, and 1970 begins at 621,355,968,000,000,000. The 1.9 ms
    // are cut to 1 ms, which adds 10,000 ticks.
    EXPECT_EQ(MsToTicks(1.9), 621'355'968'000'010'000);
    // Too large for a tick count, so the result is the "no time" zero and not an overflow.
    EXPECT_EQ(MsToTicks(1e300), 0);
    EXPECT_EQ(BuildSummary({}), "Nothing new to claim");
    EXPECT_EQ(BuildSummary({.gold = 1'500, .heroId = "Zure", .heroShards = 3}), "Claimed: 1,500 gold, 3x Zure shards");
}

}  // namespace
}  // namespace qv
