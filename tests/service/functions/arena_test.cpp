/*
 * Tests arena attacks from start to verdict by calling the service's functions as the game's
 * client would. An attack begins with BeginBattle, which answers with a ticket; the fixture turns
 * that ticket into the client's own record of the battle, sends part of it to SubmitLadderAttack
 * and checks the answer against the whole record. The tests share one store and one clock, `now`,
 * which they move by hand to pass waiting times, expiry and day changes. Around that path they
 * check ladder ranks, attack counts, ratings, verdict counts, daily and weekly rewards, and many
 * attackers running at once.
 */
#include <thread>

#include "base/collections.h"

#include "arena/rules/arena_challenge_rules.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "arena/rules/arena_ticket_codec.h"
#include "backend/server/play_fab_backend.h"
#include "core/records/arena_records.h"
#include "core/records/battle_records.h"
#include "core/records/weekly_event_records.h"
#include "function_fixture.h"
#include "service/functions/arena_match_store.h"
#include "service/functions/battle_tickets.h"
#include "service/functions/verdict_tally.h"
#include "service/social/arena_ladder.h"

namespace qv::test {
namespace {

using Contract = ArenaCombatSnapshotContract;
using Record = PlayFabBackend::PendingLadderAttackSubmission;

// Long enough after a start for its fight to have been played, and for the early-win wait.
constexpr TimeSpan kAfterTheFight = TimeSpan::FromMinutes(5);

// The tests send these hero ids as heroInstanceIds too, while the owned copies that Equip makes
// carry ids such as "Archer_01-1". The order matters, because defenseHeroIds is compared with this
// list element by element.
const std::vector<std::string> kSquad{"Archer_01", "Paladin_01", "Garrik"};

// Helpers for acting as any player, not just the fixture's own. Begin, RecordOf and Submit are the
// separate steps of an attack, for tests that change something in between; Attack runs all three.
class ArenaTest : public FunctionTest {
protected:
    ArenaTest() { Equip(player); }

    // Gives the player the squad at the chosen level. An existing profile is kept apart from those
    // heroes, so wins, losses and attacks survive a second call; a player with nothing stored
    // starts from a new server profile.
    void Equip(const std::string& who, int level = 60) {
        auto tx = store->BeginForPlayer(who);
        PlayerProfile profile = service::NewServerProfile(who, now);
        if (const auto stored = tx->LoadProfile(who)) profile = *FromJsonText<PlayerProfile>(stored->recordJson);
        // Earlier copies go first, so that equipping again at level 1 replaces the level 60 heroes
        // and does not leave both in the profile.
        std::erase_if(profile.ownedHeroes, [](const OwnedHeroData& hero) { return Contains(kSquad, hero.heroId); });
        for (const std::string& id : kSquad) {
            profile.ownedHeroes.push_back({.heroId = id, .level = level, .stars = 5, .instanceId = id + "-1"});
        }
        tx->SaveProfile(who, {profile.progressionRevision, ToJsonText(profile)});
        tx->Commit();
    }

    // Runs one service function as the given player at the current `now`, and returns only the
    // FunctionResult part of the answer. Errors come back as an errorCode in that Json, so callers
    // must look for them.
    Json CallAs(const std::string& who, std::string_view function, Json parameter = Json::Object()) {
        const Json request = Json::Object({{"FunctionName", function}, {"FunctionParameter", std::move(parameter)}});
        return service::RunFunction(*store, who, request, now)["FunctionResult"];
    }
    // The first call for a player also puts them on the ladder, at the bottom. Several tests call
    // it just for that, and the order of those calls decides who stands above whom.
    LadderEntry Mine(const std::string& who) { return *FromJson<LadderEntry>(CallAs(who, "GetMyLadderEntry")); }

    // The target is named through the stage id: attacking "P2" means the stage "PvP_P2". The
    // capabilities are filled in the way a client declares them, and the approval or the refusal
    // is returned as it came.
    Json Begin(const std::string& who, const std::string& target) {
        BattleSubmission submission{.stageId = "PvP_" + target, .heroInstanceIds = kSquad};
        Contract::PopulateCapabilities(submission);
        return CallAs(who, "BeginBattle", ToJson(submission));
    }
    // The record that the game's client journals for the battle of this approval: a win is the fight played on
    // automatic play, a loss one given up.
    Record RecordOf(const std::string& who, const Json& approval, bool won) {
        // The approval must be a successful one: a refusal that carries no readable arenaTicket
        // would leave nothing to dereference here.
        const auto ticket = *FromJson<ArenaMatchTicketSnapshot>(approval["arenaTicket"]);
        FightLog log;
        // A loss keeps an empty log and runs no fight. Tests use that to build a record cheaply,
        // or for a match that is already gone, and then change attackerWon by hand to make a false
        // claim.
        if (won) {
            const Fought fought = FightOnAuto(*store, who, ticket.ticket, service::ArenaFightSetup);
            EXPECT_TRUE(fought.run.victory) << who << " lost the fight on automatic play";
            // Keeps kAfterTheFight honest: if the fight could take 300 seconds or more, moving the
            // clock by five minutes would no longer be enough for a win to be accepted.
            EXPECT_LT(fought.run.shortestSeconds, kAfterTheFight.TotalSeconds());
            log = fought.log;
        }
        // Nearly every field is copied from the ticket, so the record describes the match as it
        // was approved, including both ranks at the start, even if the ladder has moved since.
        return {.version = 4,
                .ownerPlayerId = who,
                .ticket = ticket.ticket,
                .targetPlayerId = ticket.targetPlayerId,
                .attackerWon = won,
                .stageId = ticket.stageId,
                .arenaTicketSchemaVersion = ticket.schemaVersion,
                .arenaSnapshotRevision = ticket.snapshotRevision,
                .arenaCombatRevision = ticket.combatRevision,
                .matchHash = ticket.matchHash,
                .attackerPower = ticket.AttackerPower(),
                .defenderPower = ticket.DefenderPower(),
                .powerModelVersion = 2,
                .minimumWinRatioBp = 6500,
                .attackerRankAtStart = ticket.attackerRankAtStart,
                .opponentRankAtStart = ticket.opponentRankAtStart,
                .challengeKind = ticket.challengeKind,
                .arenaEventId = ticket.arenaEventId,
                .arenaEventScoringVersion = ticket.arenaEventScoringVersion,
                .arenaEventBountyPoints = ticket.arenaEventBountyPoints,
                .fightLog = std::move(log)};
    }
    // Only what the service is sent. The ranks, powers and event fields stay behind in the record,
    // where Submit uses them to check the answer.
    static Json Submission(const Record& record) {
        return Json::Object({{"targetPlayerId", record.targetPlayerId},
                             {"attackerWon", record.attackerWon},
                             {"ticket", record.ticket},
                             {"arenaTicketSchemaVersion", record.arenaTicketSchemaVersion},
                             {"arenaSnapshotRevision", record.arenaSnapshotRevision},
                             {"arenaCombatRevision", record.arenaCombatRevision},
                             {"matchHash", record.matchHash},
                             {"fightLog", ToJson(record.fightLog)}});
    }
    // The answer, checked the way the game's client checks it.
    LadderAttackResult Submit(const std::string& who, const Record& record) {
        const Json answer = CallAs(who, "SubmitLadderAttack", Submission(record));
        std::string error;
        const auto accepted = PlayFabBackend::TryParseValidatedLadderAttackResponse(answer, record, error);
        EXPECT_TRUE(accepted) << error << " " << answer.Dump();
        // An answer that fails the check is reported above, and the default result lets the test
        // go on without reading an empty optional.
        return accepted.value_or(LadderAttackResult{});
    }
    // A whole attack, long enough after the start to be believed.
    LadderAttackResult Attack(const std::string& who, const std::string& target, bool won = true) {
        // Moves the shared clock, so each call makes everything else in the test five minutes
        // older. Five attacks in a row take 25 minutes of test time.
        const Json approval = Begin(who, target);
        // A fatal ASSERT cannot be used in a function that returns a value, so a refused start is
        // only noted here and the steps after it still run.
        EXPECT_TRUE(approval["success"].AsBool()) << approval.Dump();
        now = now + kAfterTheFight;
        return Submit(who, RecordOf(who, approval, won));
    }
    // Reads what is stored, outside any function call, so looking does not itself trigger the
    // service. The player must already have a profile.
    PlayerProfile ProfileOf(const std::string& who) {
        return FromJsonText<PlayerProfile>(store->BeginRead()->LoadProfile(who)->recordJson).value_or(PlayerProfile{});
    }
    // The candidates that the player may challenge, by rank: the nearest first.
    std::vector<Json> CandidatesByRank(const std::string& who) {
        std::vector<Json> candidates =
            CallAs(who, "GetArenaChallengeCandidates", Json::Object({{"arenaChallengeRulesVersion", 2}}))["entries"]
                .Items();
        // Rank 1 is the top, so for a player below the candidates the largest rank number is the
        // nearest. At rank 50, candidates 40, 49 and 45 come out as 49, 45, 40: front() is the
        // nearest and back() the farthest.
        std::ranges::sort(candidates, std::greater{}, [](const Json& entry) { return entry["rank"].AsInt(); });
        return candidates;
    }
    // A won attack on the farthest rank that the player may challenge: a leap, which moves everyone it passes down.
    void LeapPastEveryone(const std::string& who) {
        // Needs a player who is already low enough to be offered someone far above. The ASSERTs
        // end only this helper, not the test that called it, so callers check the ranks again
        // afterwards.
        const Json farthest = CandidatesByRank(who).back();
        // The target must lie beyond the ordinary opponent window, otherwise the win would not be
        // a leap and the players in between would not shift.
        ASSERT_LT(farthest["rank"].AsInt(), Mine(who).rank - ArenaChallengeRules::OPPONENT_WINDOW);
        const LadderAttackResult leap = Attack(who, farthest["playerId"].AsString());
        ASSERT_TRUE(leap.positionsSwapped);
        ASSERT_EQ(leap.newRank, farthest["rank"].AsInt());
    }
    // Takes the service's own first entry, without sorting, so it need not be the nearest by rank.
    // At least one candidate must be offered.
    std::string FirstCandidate(const std::string& who) {
        return CallAs(who, "GetArenaChallengeCandidates", Json::Object({{"arenaChallengeRulesVersion", 2}}))["entries"]
            .Items()
            .front()["playerId"]
            .AsString();
    }
};

TEST_F(ArenaTest, ANewPlayerJoinsBelowTheGeneratedDefenders) {
    const LadderEntry mine = Mine(player);
    EXPECT_EQ(mine.rank, service::ArenaLadder::kGeneratedDefenders + 1);
    EXPECT_EQ(std::tuple(mine.arenaStateVersion, mine.attemptsRemaining, mine.maxDailyAttempts), std::tuple(1, 5, 5));
    EXPECT_EQ(mine.defenseHeroIds, kSquad);  // the first heroes stand in until a defence is saved

    // Ranks count from 1, so a start of 1 and a count of 3 should give ranks 1 to 3. The ASSERT on
    // the size comes before the entries are indexed.
    const LadderPage page =
        *FromJson<LadderPage>(CallAs(player, "GetLadderPage", Json::Object({{"startRank", 1}, {"count", 3}})));
    ASSERT_EQ(page.entries.size(), 3u);
    EXPECT_EQ(page.entries[0]->playerId, "ai_000");
    EXPECT_EQ(page.entries[2]->rank, 3);
    EXPECT_EQ(page.totalPlayers, service::ArenaLadder::kGeneratedDefenders + 1);
    EXPECT_TRUE(page.youEntry && page.youEntry->isYou);

    // A page asked for past any rank is empty.
    const LadderPage past = *FromJson<LadderPage>(
        CallAs(player, "GetLadderPage", Json::Object({{"startRank", INT32_MAX}, {"count", 100}})));
    // The request starts at 2,147,483,647 and asks for 100 more, a sum that does not fit in 32
    // bits. The page must still succeed with no entries instead of wrapping round to real ranks.
    EXPECT_TRUE(past.success && past.entries.empty());
}

TEST_F(ArenaTest, AWonClimbSwapsUnderATicketThatTheClientVerifies) {
    const std::string target = FirstCandidate(player);
    const Json approval = Begin(player, target);
    ASSERT_TRUE(approval["success"].AsBool()) << approval.Dump();
    // The ticket is checked as the client would, against what the client itself knows: the ticket
    // id, the stage, the target, its own player id and the squad that it sent.
    const ArenaTicketReading reading = ArenaTicketCodec::TryParseAndValidate(
        approval["arenaTicket"], {approval["ticket"].AsString(), "PvP_" + target, target, player, kSquad});
    ASSERT_TRUE(reading.match) << reading.errorCode << ": " << reading.errorMessage;

    now = now + kAfterTheFight;
    const Record record = RecordOf(player, approval, true);
    const LadderAttackResult result = Submit(player, record);
    EXPECT_TRUE(result.attackerWon && result.positionsSwapped);
    // The winner takes the very rank that the opponent held when the match was approved, and the
    // ladder read afterwards agrees with the answer.
    EXPECT_EQ(result.newRank, record.opponentRankAtStart);
    EXPECT_EQ(result.attemptsRemaining, 4);
    EXPECT_EQ(Mine(player).rank, record.opponentRankAtStart);
    EXPECT_EQ(Profile().pvpWins, 1);
    EXPECT_EQ(Profile().GetMissionProgress("Mission_Daily_WinBattles"), 1);

    // The same result again is the stored verdict, and pays nothing twice.
    const int rating = Profile().pvpRating;
    EXPECT_TRUE(Submit(player, record).alreadyProcessed);
    EXPECT_EQ(Profile().pvpRating, rating);
    EXPECT_EQ(Profile().GetMissionProgress("Mission_Daily_WinBattles"), 1);
    Record otherOutcome = record;
    // The same ticket with the opposite outcome is not a replay. It is refused, so a stored
    // verdict is never handed out for a different claim.
    otherOutcome.attackerWon = false;
    EXPECT_EQ(CallAs(player, "SubmitLadderAttack", Submission(otherOutcome))["errorCode"].AsString(),
              "request_mismatch");
}

// The operator sees each refusal of the open match counted under its code; a forged ticket names no match.
TEST_F(ArenaTest, AForgedTicketAnAlteredMatchAndAnotherTargetAreRefused) {
    // The counts are read without a store, so they may already hold verdicts from elsewhere. The
    // tests note the values first and compare only the growth.
    const auto count = [](std::string_view code) {
        return service::FightVerdictCount(service::JudgedFight::Arena, code);
    };
    const auto before = std::tuple(count("request_mismatch"), count("arena_match_hash_mismatch"));
    const std::string target = FirstCandidate(player);
    const Json approval = Begin(player, target);
    now = now + kAfterTheFight;
    // RecordOf plays the fight under the real ticket, so the ticket can be swapped only after the
    // record is complete. The same goes for the two changed records below.
    Record forged = RecordOf(player, approval, true);
    forged.ticket = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(CallAs(player, "SubmitLadderAttack", Submission(forged))["errorCode"].AsString(), "invalid_ticket");
    Record altered = RecordOf(player, approval, true);
    altered.matchHash = ArenaTicketCodec::HashCanonical("arena-match-v2|another team");
    EXPECT_EQ(CallAs(player, "SubmitLadderAttack", Submission(altered))["errorCode"].AsString(),
              "arena_match_hash_mismatch");
    Record elsewhere = RecordOf(player, approval, true);
    elsewhere.targetPlayerId = "another-player";
    EXPECT_EQ(CallAs(player, "SubmitLadderAttack", Submission(elsewhere))["errorCode"].AsString(), "request_mismatch");
    const auto [mismatched, hashed] = before;
    // Three refusals, but two counts that grow by one each: the altered hash and the other target.
    // The forged ticket must leave both alone.
    EXPECT_EQ(std::tuple(count("request_mismatch"), count("arena_match_hash_mismatch")),
              std::tuple(mismatched + 1, hashed + 1));
    // None touched the ladder, and the true result still settles.
    EXPECT_TRUE(Submit(player, RecordOf(player, approval, true)).success);
}

// A result that comes after its ticket ran out is a loss, and the operator sees it counted as expired.
TEST_F(ArenaTest, AResultAfterItsTicketRanOutIsCountedAsExpired) {
    const uint64_t expired = service::FightVerdictCount(service::JudgedFight::Arena, "ticket_expired");
    const Json approval = Begin(player, FirstCandidate(player));
    // The record claims a win and carries the log of a real one, so the only thing wrong with it
    // is the time at which it arrives.
    now = now.AddDays(2);
    const Json answer = CallAs(player, "SubmitLadderAttack", Submission(RecordOf(player, approval, true)));
    EXPECT_EQ(answer["errorCode"].AsString(), "ticket_expired");
    EXPECT_EQ(service::FightVerdictCount(service::JudgedFight::Arena, "ticket_expired"), expired + 1);
}

// A win is the service's run of the fight between the frozen teams: reported sooner than the run could be played it
// waits, and one that the run does not reach is refused and settles as the loss it was.
TEST_F(ArenaTest, AnEarlyWinWaitsAndAWinThatTheRunLosesIsALoss) {
    using service::JudgedFight;
    const auto counts = [] {
        return std::tuple(service::FightVerdictCount(JudgedFight::Arena, "arena_result_too_early"),
                          service::FightVerdictCount(JudgedFight::Arena, "paid"),
                          service::FightVerdictCount(JudgedFight::Arena, "battle_integrity_review"));
    };
    const auto [tooEarlyBefore, paidBefore, refusedBefore] = counts();
    const Json approval = Begin(player, FirstCandidate(player));
    // The clock has not moved since the start, so no time has passed for the fight and even a
    // genuine win comes too early.
    const Record won = RecordOf(player, approval, true);
    const Json early = CallAs(player, "SubmitLadderAttack", Submission(won));
    EXPECT_EQ(early["errorCode"].AsString(), "arena_result_too_early");
    EXPECT_GT(early["retryAfterMs"].AsInt(), 0);
    now = now + kAfterTheFight;
    // The same record is accepted once the time has passed, which shows that the early refusal
    // neither settled nor closed the match.
    EXPECT_TRUE(Submit(player, won).attackerWon);

    Equip(player, 1);
    const Json hopeless = Begin(player, FirstCandidate(player));
    // Asking RecordOf for a win would fail its own check, since level 1 heroes do not win this
    // fight. The record starts as a loss and is given the log of the fight that was really lost,
    // with a claim of victory.
    Record claimed = RecordOf(player, hopeless, false);
    const Fought lost = FightOnAuto(*store, player, claimed.ticket, service::ArenaFightSetup);
    ASSERT_FALSE(lost.run.victory);
    claimed.attackerWon = true;
    claimed.fightLog = lost.log;
    now = now + kAfterTheFight;
    const Json refused = CallAs(player, "SubmitLadderAttack", Submission(claimed));
    EXPECT_EQ(refused["errorCode"].AsString(), "battle_integrity_review");
    // One win from the first match and one loss from the refused claim. Equip kept the profile, so
    // both are still counted.
    EXPECT_EQ(std::tuple(Profile().pvpWins, Profile().pvpLosses), std::tuple(1, 1));
    std::string error;
    // A refusal of this kind is still a settled result, so the client must be able to read it
    // against its own record.
    EXPECT_TRUE(PlayFabBackend::TryParseValidatedLadderAttackResponse(refused, claimed, error)) << error;
    // The operator's counts of each verdict; the refusal sent again is not judged again.
    CallAs(player, "SubmitLadderAttack", Submission(claimed));
    // Each count grows by one. The false claim was sent twice, and a second judgement would have
    // made the last one grow by two.
    EXPECT_EQ(counts(), std::tuple(tooEarlyBefore + 1, paidBefore + 1, refusedBefore + 1));
}

TEST_F(ArenaTest, TwoPlayersSeeEachOthersMoves) {
    const std::string other = AddPlayer("P2");
    Equip(other);
    // Asking for this player first puts them on the ladder above the other one, who then joins one
    // rank lower.
    const int first = Mine(player).rank;
    EXPECT_EQ(Mine(other).rank, first + 1);
    // The two stand next to each other, so the win simply exchanges their ranks: first + 1 becomes
    // first, and the other way round.
    const LadderAttackResult result = Attack(other, player);
    EXPECT_TRUE(result.positionsSwapped);
    EXPECT_EQ(Mine(other).rank, first);
    EXPECT_EQ(Mine(player).rank, first + 1);
    // The defender's frozen team fought: it is the defence as saved.
    const LadderEntry shown = *FromJson<LadderEntry>(
        CallAs(other, "GetLadderPage", Json::Object({{"startRank", first + 1}, {"count", 1}}))["entries"].Items()[0]);
    EXPECT_EQ(shown.playerId, player);
    EXPECT_EQ(shown.defenseHeroIds, kSquad);
}

TEST_F(ArenaTest, OneAttackAtATimeOnADefender) {
    const std::string second = AddPlayer("P2");
    const std::string third = AddPlayer("P3");
    Equip(second);
    Equip(third);
    // These calls only put the three players on the ladder, in this order, so that the other two
    // stand below the defender.
    Mine(player);
    Mine(second);
    Mine(third);
    ASSERT_TRUE(Begin(third, player)["success"].AsBool());
    EXPECT_EQ(Begin(second, player)["errorCode"].AsString(), "arena_defender_unavailable");
    now = now + kAfterTheFight;
    // Starts again as the third player to get the approval for the record, then gives the fight
    // up. With that loss settled, the second player may start against the same defender.
    EXPECT_TRUE(Submit(third, RecordOf(third, Begin(third, player), false)).success);
    EXPECT_TRUE(Begin(second, player)["success"].AsBool());
}

// Walking away from a losing fight costs what losing it does: the attack is spent at the start, and a start that
// replaces a match never reported settles that match as a loss first; so does a result sent after its ticket ran out.
TEST_F(ArenaTest, AnAttackStartedAndNeverReportedCostsAnAttackAndCountsAsALoss) {
    // The pair reads as attacks left and losses so far: (4, 0) means that one of five attacks is
    // spent and nothing is lost yet.
    const auto standing = [&] {
        const PlayerProfile profile = Profile();
        return std::tuple(profile.pvpDailyAttacks, profile.pvpLosses);
    };
    const int rating = Profile().pvpRating;
    const std::string first = FirstCandidate(player);
    const Json walkedAway = Begin(player, first);
    ASSERT_TRUE(walkedAway["success"].AsBool()) << walkedAway.Dump();
    EXPECT_EQ(standing(), std::tuple(4, 0));
    EXPECT_EQ(Mine(player).attemptsRemaining, 4);
    EXPECT_EQ(Begin(player, first)["ticket"], walkedAway["ticket"]);  // the client's retry is the same attack
    EXPECT_EQ(standing(), std::tuple(4, 0));

    // One second past the repeat window, so this start can no longer be taken for a retry of the
    // first and is a new attack.
    now = now + service::kBattleStartRepeatWindow + TimeSpan::FromSeconds(1);
    const Json next = Begin(player, FirstCandidate(player));
    ASSERT_TRUE(next["success"].AsBool()) << next.Dump();
    // The second start spends another attack, from 4 to 3, and the match left open is written down
    // as a loss, from 0 to 1.
    EXPECT_EQ(standing(), std::tuple(3, 1));
    EXPECT_LT(Profile().pvpRating, rating);
    // The walked-away fight reported at last, even as a win, changes nothing: its match is gone.
    Record claimed = RecordOf(player, walkedAway, false);
    claimed.attackerWon = true;
    const Json late = CallAs(player, "SubmitLadderAttack", Submission(claimed));
    EXPECT_EQ(late["errorCode"].AsString(), "invalid_ticket");
    EXPECT_EQ(standing(), std::tuple(3, 1));

    // A result after the ticket ran out is a loss too, whatever it claims.
    const auto ticket = *FromJson<ArenaMatchTicketSnapshot>(next["arenaTicket"]);
    // One second after the expiry written in the ticket itself, so the test does not depend on how
    // long tickets last.
    now = DateTime::FromUnixMilliseconds(ticket.expiresAtMs + 1000);
    const Json expired = CallAs(player, "SubmitLadderAttack", Submission(RecordOf(player, next, true)));
    EXPECT_EQ(expired["errorCode"].AsString(), "ticket_expired");
    // Only the losses grow. The attack was paid for at the start, and settling the match late must
    // not charge it again.
    EXPECT_EQ(standing(), std::tuple(3, 2));
    EXPECT_EQ(Mine(player).wins, 0);
}

// Someone else's leap moves both players of an open match down a rank: the ranks that its ticket names are gone,
// and a loss under it costs the attack and the rating all the same, walked away from, forged as a win or sent late.
// Only the ladder's move is skipped.
TEST_F(ArenaTest, ALossCountsWhateverMovedOnTheLadderMeanwhile) {
    enum class Loss { WalkedAway, ForgedWin, Late, Reported };
    for (const Loss loss : {Loss::WalkedAway, Loss::ForgedWin, Loss::Late, Loss::Reported}) {
        SCOPED_TRACE(static_cast<int>(loss));
        now = now + TimeSpan::FromMilliseconds(service::kDefenderLockMs);  // the last case's defenders are free again
        // The store lasts through the whole loop, so each case gets players of its own, such as A0
        // and D0 and then A1 and D1, with no losses or spent attacks carried over.
        const std::string attacker = AddPlayer(fmt::format("A{}", static_cast<int>(loss)));
        const std::string leaper = AddPlayer(fmt::format("D{}", static_cast<int>(loss)));
        Equip(attacker);
        Equip(leaper);
        // The attacker joins first and the leaper right below. The leap then passes the attacker
        // and the nearest candidate, who is the defender of the open match.
        const int rank = Mine(attacker).rank;
        ASSERT_EQ(Mine(leaper).rank, rank + 1);
        const Json open = Begin(attacker, CandidatesByRank(attacker).front()["playerId"].AsString());
        ASSERT_TRUE(open["success"].AsBool()) << open.Dump();
        const int rating = ProfileOf(attacker).pvpRating;
        LeapPastEveryone(leaper);
        // If the attacker is at 50 and the leaper at 51, a leap to 30 moves ranks 30 to 50 down to
        // 31 to 51. The attacker is now at 51, while the ticket still says 50.
        ASSERT_EQ(Mine(attacker).rank, rank + 1);

        Record lost = RecordOf(attacker, open, false);
        if (loss == Loss::WalkedAway) {
            now = now + service::kBattleStartRepeatWindow + TimeSpan::FromSeconds(1);
            ASSERT_TRUE(Begin(attacker, FirstCandidate(attacker))["success"].AsBool());
            // Two starts, two attacks: the abandoned one and the one that replaced it. The other
            // cases start only once and have 4 left.
            EXPECT_EQ(ProfileOf(attacker).pvpDailyAttacks, 3);
        } else {
            lost.attackerWon = loss == Loss::ForgedWin;  // with no commands, the run reaches no victory
            // One millisecond past the expiry. The other reported cases stay within the ticket's
            // life, and the leap has already moved the clock by five minutes, so the false win is
            // not turned away as too early.
            if (loss == Loss::Late)
                now = DateTime::FromUnixMilliseconds(open["arenaTicket"]["expiresAtMs"].AsInt64() + 1);
            const Json answer = CallAs(attacker, "SubmitLadderAttack", Submission(lost));
            // An honest loss is no error, so its code is the empty string.
            const char* expected = loss == Loss::ForgedWin ? "battle_integrity_review"
                                   : loss == Loss::Late    ? "ticket_expired"
                                                           : "";
            EXPECT_EQ(answer["errorCode"].AsString(), expected) << answer.Dump();
            std::string error;
            const auto read = PlayFabBackend::TryParseValidatedLadderAttackResponse(answer, lost, error);
            ASSERT_TRUE(read) << error;  // the game takes the answer against its ticket
            if (loss == Loss::Reported) {
                EXPECT_FALSE(read->attackerWon || read->positionsSwapped);
                // The old rank is the one on the ticket and the new rank is where the attacker
                // stands now. They differ because of the leap, although this match swapped nobody.
                EXPECT_EQ(std::tuple(read->oldRank, read->newRank), std::tuple(rank, rank + 1));
            }
            EXPECT_EQ(ProfileOf(attacker).pvpDailyAttacks, 4);
        }
        EXPECT_EQ(ProfileOf(attacker).pvpLosses, 1);
        EXPECT_LT(ProfileOf(attacker).pvpRating, rating);
        // Still the rank that the leap left: the loss costs rating but moves nobody on the ladder.
        EXPECT_EQ(Mine(attacker).rank, rank + 1);
    }
}

TEST_F(ArenaTest, FiveAttacksADayAndTheLadderPaysEachDay) {
    // Losses use up attacks without moving the player up, so all five go out from the same place.
    for (int attack = 0; attack < 5; ++attack) Attack(player, FirstCandidate(player), false);
    EXPECT_EQ(Begin(player, FirstCandidate(player))["errorCode"].AsString(), "no_arena_attempts");
    now = now + TimeSpan::FromDays(1);
    // The new day gives back five attacks, and the ended day also leaves a ladder reward to claim.
    EXPECT_EQ(Mine(player).attemptsRemaining, 5);

    const int64_t gems = Profile().gems;
    const Json claim = CallAs(player, "ClaimPendingLadderRewards", Json::Object({{"requestId", "ladder_1"}}));
    ASSERT_EQ(claim["rewards"].Items().size(), 1u) << claim.Dump();
    EXPECT_GT(Profile().gems, gems);
    // A different request id makes this a new claim and not a repeat of the first. It finds
    // nothing, because the one ended day is already paid.
    EXPECT_TRUE(CallAs(player, "ClaimPendingLadderRewards", Json::Object({{"requestId", "ladder_2"}}))["rewards"]
                    .Items()
                    .empty());
}

TEST_F(ArenaTest, ConcurrentAttacksOnOneDefenderSettleOneAtATime) {
    // The defender and twenty attackers right below it.
    std::vector<std::string> attackers;
    const std::string defender = AddPlayer("D");
    Equip(defender);
    // The defender joins before the attackers, so they line up directly below in the order of the
    // loop.
    Mine(defender);
    for (int index = 0; index < 20; ++index) {
        attackers.push_back(AddPlayer(fmt::format("A{:02}", index)));
        Equip(attackers.back());
        Mine(attackers.back());
    }
    // The threads add to both counters at the same time, so they must be atomic.
    std::atomic<int> approved = 0;
    std::atomic<int> settled = 0;
    std::vector<std::thread> threads;
    for (const std::string& attacker : attackers) {
        // Each thread holds its own copy of its attacker's name and only reads `now`. The steps
        // are written out here because Attack moves the shared clock, which twenty threads must
        // not do at once.
        threads.emplace_back([&, attacker] {
            BattleSubmission submission{.stageId = "PvP_" + defender, .heroInstanceIds = kSquad};
            Contract::PopulateCapabilities(submission);
            const Json begin =
                Json::Object({{"FunctionName", "BeginBattle"}, {"FunctionParameter", ToJson(submission)}});
            const Json approval = service::RunFunction(*store, attacker, begin, now)["FunctionResult"];
            if (!approval["success"].AsBool()) {
                const std::string code = approval["errorCode"].AsString();
                // Which attackers get through depends on timing. The losers of the race may find
                // the defender busy or find that the ladder has moved since, and no other refusal
                // is accepted.
                EXPECT_TRUE(code == "arena_defender_unavailable" || code == "opponent_changed") << code;
                return;
            }
            ++approved;
            const Json submit = Json::Object({{"FunctionName", "SubmitLadderAttack"},
                                              {"FunctionParameter", Submission(RecordOf(attacker, approval, true))}});
            // The later time is passed with the call, so the fight counts as played while the
            // shared clock stays where it is.
            if (service::RunFunction(*store, attacker, submit, now + kAfterTheFight)["FunctionResult"]["success"]
                    .AsBool()) {
                ++settled;
            }
        });
    }
    // The counters and the ladder are read only after every thread has ended.
    for (std::thread& thread : threads) thread.join();
    EXPECT_GE(approved, 1);
    // Every approved attack must also settle: an approval that another thread's swap made
    // worthless would leave the two numbers apart.
    EXPECT_EQ(settled, approved.load());

    // Every rank is held by one player, and every player holds one rank.
    auto tx = store->BeginRead();
    service::ArenaLadder ladder(*tx);
    std::set<std::string> seen;
    for (int position = 0; position < ladder.Size(); ++position) {
        const auto slot = ladder.At(position);
        ASSERT_TRUE(slot);
        // insert reports false in .second for a name already seen, which would mean one player on
        // two ranks.
        EXPECT_TRUE(seen.insert(slot->playerId).second) << slot->playerId;
        // Looks the slot up in the other direction as well, so the list by position and the lookup
        // by player cannot drift apart.
        EXPECT_EQ(ladder.PositionOf(slot->playerId), position);
    }
    // The generated defenders, the one defender and twenty attackers. The fixture's own player is
    // equipped but never asks for an entry, so they are not on the ladder.
    EXPECT_EQ(static_cast<int>(seen.size()), service::ArenaLadder::kGeneratedDefenders + 21);
}

TEST_F(ArenaTest, TheArenaClashPaysTheBountyTheMilestonesAndTheRankOnce) {
    now = DateTime(2026, 12, 26, 12);  // the Saturday of a clash
    const Json offered =
        CallAs(player, "GetArenaChallengeCandidates", Json::Object({{"arenaChallengeRulesVersion", 2}}));
    const Json first = offered["entries"].Items().front();
    EXPECT_GT(first["arenaEventPointsOnWin"].AsInt(), 0);
    EXPECT_TRUE(first["arenaEventBountyAvailable"].AsBool());

    const LadderAttackResult won = Attack(player, first["playerId"].AsString());
    ASSERT_TRUE(won.success);
    // The points paid must be those shown with the candidate before the fight, so the offer is
    // read first and compared afterwards.
    EXPECT_EQ(won.arenaEventPointsAwarded, first["arenaEventPointsOnWin"].AsInt());
    const auto status = *FromJson<WeeklyArenaEventStatus>(CallAs(player, "GetWeeklyArenaEventStatus"));
    EXPECT_EQ(std::tuple(status.score, status.rank, status.completedBattles), std::tuple(won.arenaEventScore, 1, 1));
    EXPECT_TRUE(status.canClaimProgress);

    // The first milestone pays once; the claim mask is the service's.
    const int energy = Profile().energy;
    const auto progress = *FromJson<WeeklyArenaProgressClaimResult>(
        CallAs(player, "ClaimWeeklyArenaProgressRewards", Json::Object({{"eventId", status.eventId}})));
    EXPECT_TRUE(progress.success && progress.claimed);
    // Each milestone owns one bit of the mask, and the first sets the lowest: 0 becomes 1.
    EXPECT_EQ(progress.progressClaimedMask, 1);
    EXPECT_EQ(Profile().energy, energy + 10);
    EXPECT_FALSE(FromJson<WeeklyArenaProgressClaimResult>(
                     CallAs(player, "ClaimWeeklyArenaProgressRewards", Json::Object({{"eventId", status.eventId}})))
                     ->claimed);
    // Three battles later the second milestone pays once, under its own bit.
    ChangeProfile([](PlayerProfile& profile) { profile.weeklyArenaEventCompletedBattles = 3; });
    const int64_t gold = Profile().gold;
    // Adding the second bit turns 1 into 1 + 2 = 3. The second round expects the same mask and the
    // same total, measured from the gold before the loop, so it fails if the 500 is paid twice.
    for (const int mask : {3, 3}) {
        const auto next = *FromJson<WeeklyArenaProgressClaimResult>(
            CallAs(player, "ClaimWeeklyArenaProgressRewards", Json::Object({{"eventId", status.eventId}})));
        EXPECT_EQ(next.progressClaimedMask, mask);
        EXPECT_EQ(Profile().gold, gold + 500);
    }

    // The rank reward waits for the week's end, and pays once.
    EXPECT_EQ(CallAs(player, "ClaimWeeklyArenaEventReward", Json::Object({{"eventId", status.eventId}}))["errorMessage"]
                  .AsString(),
              "Event rewards are not ready yet");
    // Three days after the Saturday, on the Tuesday, the event's week is over and the same request
    // is paid.
    now = DateTime(2026, 12, 29, 12);
    const int64_t gems = Profile().gems;
    const Json claim = CallAs(player, "ClaimWeeklyArenaEventReward", Json::Object({{"eventId", status.eventId}}));
    EXPECT_TRUE(claim["claimed"].AsBool()) << claim.Dump();
    EXPECT_EQ(Profile().gems, gems + 300);  // first place
    EXPECT_EQ(CallAs(player, "ClaimWeeklyArenaEventReward", Json::Object({{"eventId", status.eventId}}))["errorMessage"]
                  .AsString(),
              "Already claimed");
}

TEST_F(ArenaTest, SettledBattlesCountTowardsTheRankings) {
    ChangeProfile([](PlayerProfile& profile) {
        for (const std::string& id : kSquad) profile.ownedHeroes.push_back({.heroId = id, .instanceId = id + "-1"});
    });
    const Json approval = Call("BeginBattle", ToJson(BattleSubmission{.stageId = "1-1", .heroInstanceIds = kSquad}));
    ASSERT_TRUE(approval["success"].AsBool());
    // Plays the approved stage on automatic play and sends the result under its ticket, since the
    // kills are expected only from a settled battle.
    Call("SubmitBattleResult",
         ToJson(PlayedOnAuto({.stageId = "1-1", .heroInstanceIds = kSquad, .ticket = approval["ticket"].AsString()})));
    const Json sync = Call("SyncRankingStats");
    EXPECT_GT(sync["monsterKills"].AsInt(), 0);
    // This stage gives ordinary kills but no boss points, so the two statistics must be kept
    // apart.
    EXPECT_EQ(sync["bossKillPoints"].AsInt(), 0);
    auto tx = store->BeginRead();
    // The total in the answer must be the one stored for the rankings, not a number worked out for
    // the reply alone.
    EXPECT_EQ(tx->FindScore("statistic:MonsterKillsTotal", player)->value, sync["monsterKills"].AsInt());
}

}  // namespace
}  // namespace qv::test
