// SubmitLadderAttack: an arena result is believed only under the ticket that the start issued, with that ticket's
// hashes; it is settled once, and a result sent again is answered as before. A reported win is the service's own:
// it plays the fight again between the two teams that the start froze, from its seed and the game's commands.
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "arena/rules/arena_ladder_moves.h"
#include "arena/rules/arena_match_rules.h"
#include "arena/rules/pvp_rules.h"
#include "base/math.h"
#include "core/profile/player_profile.h"
#include "service/functions/arena_clash.h"
#include "service/functions/arena_match_store.h"
#include "service/functions/arena_matches.h"
#include "service/functions/arena_rows.h"
#include "service/functions/fight_verdicts.h"
#include "service/functions/frozen_fights.h"
#include "service/functions/function.h"
#include "service/functions/mission_progress.h"
#include "service/functions/trusted_snapshot.h"
#include "service/functions/verdict_tally.h"

namespace qv::service {
namespace {

using Contract = ArenaCombatSnapshotContract;
using Rules = ArenaMatchRules;

FunctionAnswer Refuse(const FunctionCall& call, std::string_view code, std::string_view message, int retryAfterMs = 0) {
    Json record = RefusalRecord(call.parameter, code, message);
    if (retryAfterMs > 0) record.Set("retryAfterMs", retryAfterMs);
    return FunctionAnswer::Result(std::move(record));
}

// The envelope that the client sent must be the ticket's own: its schema, revisions and match hash.
bool SentTheTicketsEnvelope(const Json& sent, const ArenaMatchTicketSnapshot& ticket) {
    return sent["arenaTicketSchemaVersion"].AsInt() == ticket.schemaVersion &&
           sent["arenaSnapshotRevision"].AsString() == ticket.snapshotRevision &&
           sent["arenaCombatRevision"].AsString() == ticket.combatRevision &&
           sent["matchHash"].AsString() == ticket.matchHash;
}

Json Answer(const LadderAttackResult& result, const ArenaMatchTicketSnapshot& ticket, const PlayerProfile& profile,
            DateTime now) {
    Json answer = ToJson(result);
    answer.Set("ticket", ticket.ticket);
    answer.Set("arenaSnapshotRevision", ticket.snapshotRevision);
    answer.Set("arenaCombatRevision", ticket.combatRevision);
    answer.Set("trustedProfile", ToJson(TrustedSnapshotOf(profile, now)));
    return answer;
}

// Moves the ladder and the caller's counters by the outcome after the power guard. The attack was spent at the start,
// unless the match was kept from before attacks were spent there. `target` is none when the ranks that the ticket
// names are gone: the outcome counts all the same, and nobody moves for it.
LadderAttackResult Resolve(FunctionCall& call, ArenaLadder& ladder, const ArenaMatch& match, int you,
                           std::optional<int> target, bool reportedWin) {
    const ArenaMatchTicketSnapshot& ticket = match.ticket;
    PlayerProfile& profile = call.profile;
    const bool won = reportedWin && Rules::WinStands(ticket);
    const LadderMove move = ArenaLadderMoves::Plan(you, target.value_or(-1), won);
    std::vector<LadderSlot> slots = ladder.Range(move.first, move.last);
    ArenaLadderMoves::Apply(move, ticket.arenaMovementMode, slots, move.first);
    for (size_t index = 0; index < slots.size(); ++index)
        ladder.Put(move.first + static_cast<int>(index), slots[index]);

    const std::optional<LadderSlot> defender = ladder.At(ladder.PositionOf(ticket.targetPlayerId).value_or(-1));
    const int opponentRating = defender ? defender->row.rating : PvPRules::STARTING_RATING;
    profile.pvpRating =
        Rules::AddToCounter(profile.pvpRating, PvPRules::RatingDelta(profile.pvpRating, opponentRating, won));
    profile.pvpWins = Rules::AddToCounter(profile.pvpWins, won ? 1 : 0);
    profile.pvpLosses = Rules::AddToCounter(profile.pvpLosses, won ? 0 : 1);
    if (!match.attackSpent) SpendArenaAttack(profile);
    profile.ladderRank = move.newRank;
    if (profile.ladderBestRank < 1 || move.newRank < profile.ladderBestRank) profile.ladderBestRank = move.newRank;
    if (std::optional<LadderSlot> mine = ladder.At(move.newRank - 1)) {
        mine->row.rating = profile.pvpRating;
        ladder.Put(move.newRank - 1, *mine);
    }

    // The rank that the match was fought from, which the game checks against its ticket.
    LadderAttackResult result{.success = true,
                              .attackerWon = won,
                              .oldRank = ticket.attackerRankAtStart,
                              .newRank = move.newRank,
                              .positionsSwapped = move.positionsSwapped,
                              .attemptsRemaining = profile.pvpDailyAttacks};
    Rules::AddTicketFacts(result, ticket, reportedWin);
    ScoreArenaClash(call, result, ticket);
    // A won attack is a battle won for the day's missions, as the device counts it offline.
    if (won) RecordMissionProgress(call, MissionEvent::BattleWon, 1);
    return result;
}

FightDecision PlayTheFight(Transaction& store, const std::string& playerId, const ArenaMatch& match,
                           const FightLog& log) {
    const std::optional<FightSetup> setup = ArenaFightSetup(store, playerId, match.ticket.ticket);
    if (!setup) return {match.ticket.ticket, {.logAgrees = false}};
    return {match.ticket.ticket, PlayFightAgain(*setup, log)};
}

FightLog LogOf(const Json& sent) { return FromJson<FightLog>(sent["fightLog"]).value_or(FightLog{}); }

// Before the player is locked: the run of the fight whose win a result reports.
AheadWork PlayAhead(Transaction& committed, const std::string& playerId, const Json& sent, DateTime) {
    if (!sent["attackerWon"].AsBool()) return {};
    const std::optional<ArenaMatch> match = LoadArenaMatch(committed, playerId);
    if (!match || match->settled || match->ticket.ticket != sent["ticket"].AsString()) return {};
    std::optional<FightSetup> setup = ArenaFightSetup(committed, playerId, match->ticket.ticket);
    if (!setup) return {};
    return PlayLater(match->ticket.ticket, std::move(*setup), LogOf(sent));
}

// A win that the service's run of the fight does not reach is a loss, refused.
FunctionAnswer RefuseUnplayedWin(FunctionCall& call, ArenaLadder& ladder, ArenaMatch& match, const FightVerdict& run) {
    NoteRefusedClaim(call, JudgedFight::Arena, match.ticket.stageId, "battle_integrity_review",
                     "reported a win; " + RunSummary(run));
    const Json loss = SettleArenaOutcome(call, ladder, match, false);
    Json refusal = RefusalRecord(call.parameter, "battle_integrity_review",
                                 "The service's run of this battle does not agree with its result");
    refusal.Set("attemptsRemaining", loss["attemptsRemaining"]);
    SettleArenaMatch(call, match, true, refusal);
    return FunctionAnswer::Result(std::move(refusal));
}

FunctionAnswer SubmitLadderAttack(FunctionCall& call) {
    const Json& sent = call.parameter;
    const std::string ticketId = sent["ticket"].AsString();
    const std::string targetId = sent["targetPlayerId"].AsString();
    const bool reportedWin = sent["attackerWon"].AsBool();
    if (ticketId.empty()) return Refuse(call, "missing_ticket", "Missing verified Arena battle ticket");
    ArenaLadder ladder(call.store);
    ladder.LockForMove();
    std::optional<ArenaMatch> match = LoadArenaMatch(call.store, call.playerId);
    if (!match || match->ticket.ticket != ticketId) {
        return Refuse(call, "invalid_ticket", "Battle ticket is missing or invalid");
    }
    const ArenaMatchTicketSnapshot& ticket = match->ticket;
    if (match->settled) {
        if (match->reportedWin != reportedWin || targetId != ticket.targetPlayerId) {
            return Refuse(call, "request_mismatch", "Arena replay does not match the authorized result");
        }
        Json verdict = Json::Parse(match->verdict).value_or(Json::Object());
        verdict.Set("alreadyProcessed", true);
        return FunctionAnswer::Result(std::move(verdict));
    }
    if (targetId != ticket.targetPlayerId) {
        CountFightVerdict(call, JudgedFight::Arena, "request_mismatch");
        return Refuse(call, "request_mismatch", "Arena authorization mismatch");
    }
    if (!SentTheTicketsEnvelope(sent, ticket)) {
        CountFightVerdict(call, JudgedFight::Arena, "arena_match_hash_mismatch");
        return Refuse(call, "arena_match_hash_mismatch", "The Arena result does not carry its ticket's match");
    }
    // A fight reported after its ticket ran out was never reported in time: it is a loss, as an unreported one is.
    if (call.now.UnixMilliseconds() > ticket.expiresAtMs) {
        CountFightVerdict(call, JudgedFight::Arena, "ticket_expired");
        const Json loss = SettleArenaOutcome(call, ladder, *match, false);
        Json expired = RefusalRecord(call.parameter, "ticket_expired", "Battle ticket expired");
        expired.Set("attemptsRemaining", loss["attemptsRemaining"]);
        SettleArenaMatch(call, *match, reportedWin, expired);
        return FunctionAnswer::Result(std::move(expired));
    }
    if (reportedWin) {
        const FightDecision* ahead = std::any_cast<FightDecision>(&call.ahead);
        const FightDecision decided = ahead && ahead->ticket == ticket.ticket
                                          ? *ahead
                                          : PlayTheFight(call.store, call.playerId, *match, LogOf(sent));
        if (!decided.run.logAgrees || !decided.run.victory) return RefuseUnplayedWin(call, ladder, *match, decided.run);
        const int64_t waitMs = std::max<int64_t>(
            Rules::EarlyWinWaitMs(ticket, ticket.AttackerPower(), ticket.DefenderPower(), call.now.UnixMilliseconds()),
            MillisecondsTooEarly(decided.run, ticket.issuedAtMs, call.now));
        if (waitMs > 0) {
            CountFightVerdict(call, JudgedFight::Arena, "arena_result_too_early");
            return Refuse(call, "arena_result_too_early", "Arena victory was submitted before the minimum battle time",
                          static_cast<int>(std::min<int64_t>(waitMs, INT32_MAX)));
        }
    }
    Json verdict = SettleArenaOutcome(call, ladder, *match, reportedWin);
    if (verdict["attackerWon"].AsBool()) CountFightVerdict(call, JudgedFight::Arena, "paid");
    return FunctionAnswer::Result(std::move(verdict));
}

const FunctionRegistration submit{WithAhead(Read("SubmitLadderAttack", SubmitLadderAttack), PlayAhead)};

}  // namespace

std::optional<FightSetup> ArenaFightSetup(Transaction& store, const std::string& playerId, const std::string& ticket) {
    const std::optional<ArenaMatch> match = LoadArenaMatch(store, playerId);
    const std::optional<FrozenFight> fight = LoadFrozenFight(store, kArenaFights, playerId, ticket);
    if (!match || match->ticket.ticket != ticket || !fight) return std::nullopt;
    FightSetup setup = FrozenSetup(FightKind::Arena, *fight, playerId);
    setup.arenaAttacker = match->ticket.attacker;
    setup.arenaDefender = match->ticket.defender;
    return setup;
}

void SettleArenaMatch(FunctionCall& call, ArenaMatch& match, bool reportedWin, const Json& verdict) {
    match.settled = true;
    match.reportedWin = reportedWin;
    match.verdict = verdict.Dump();
    SaveArenaMatch(call.store, call.playerId, match);
    ReleaseDefender(call.store, match.ticket.targetPlayerId, match.ticket.ticket);
}

Json SettleArenaOutcome(FunctionCall& call, ArenaLadder& ladder, ArenaMatch& match, bool won) {
    const ArenaMatchTicketSnapshot& ticket = match.ticket;
    const std::optional<int> you = ladder.PositionOf(call.playerId);
    std::optional<int> target = ladder.PositionOf(ticket.targetPlayerId);
    // A leap by someone else may have moved either player since the start: the ranks that the ticket names are gone.
    if (!you || !target || *you + 1 != ticket.attackerRankAtStart || *target + 1 != ticket.opponentRankAtStart) {
        target.reset();
    }
    Json verdict;
    if (you && (target || !won || !Rules::WinStands(ticket))) {
        // A loss, abandoned, late or refused too, costs the attack and the rating whatever moved meanwhile.
        const LadderAttackResult result = Resolve(call, ladder, match, *you, target, won);
        verdict = Answer(result, ticket, call.profile, call.now);
    } else {
        // A win over ranks that are gone is void: nothing moves, and the attack is given back.
        if (match.attackSpent) GiveAttackBack(call.profile);
        verdict = RefusalRecord(call.parameter, "opponent_changed", "That opponent's rank changed");
        verdict.Set("attemptsRemaining", call.profile.pvpDailyAttacks);
    }
    AdvanceRevision(call.profile);
    SettleArenaMatch(call, match, won, verdict);
    return verdict;
}

}  // namespace qv::service
