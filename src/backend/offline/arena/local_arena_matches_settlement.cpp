// The end of a match: which results are believed, and what they do to the ladder and the profile.
#include "arena/pvp_context.h"
#include "arena/rules/arena_match_rules.h"
#include "backend/offline/arena/local_arena_matches.h"
#include "backend/offline/arena/local_arena_tickets.h"
#include "backend/offline/arena/local_ladder_sim.h"
#include "backend/offline/events/local_weekly_arena_event_stats.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

using Rules = ArenaMatchRules;

// The code comes first here, but the initialiser must follow the declared order of the fields,
// message first. Both are strings, so swapped arguments would still compile.
LadderAttackResult Refusal(std::string code, std::string message) {
    return {.errorMessage = std::move(message), .errorCode = std::move(code)};
}

}  // namespace

LadderAttackResult LocalArenaMatches::AnswerWithoutTicket(const std::string& targetPlayerId, bool attackerWon) const {
    if (!_journal.completedResult || _journal.completedTargetPlayerId != targetPlayerId) {
        return Refusal("invalid_ticket", "Battle ticket is missing or invalid");
    }
    // The reported outcome is compared, not the judged one. If a win was reported but settled as a
    // loss, a repeat has to report a win again, and it receives the stored loss.
    if (_journal.completedReportedWin != attackerWon) {
        return Refusal("request_mismatch", "Arena replay does not match the authorized result");
    }
    LadderAttackResult result = *_journal.completedResult;
    result.alreadyProcessed = true;
    return result;
}

// Settle has made sure that a ticket is open. After DropTicket the reference must not be read any
// more, as the ticket it named is gone.
std::optional<LadderAttackResult> LocalArenaMatches::CheckTicket(const std::string& targetPlayerId) {
    const ArenaMatchTicketSnapshot& ticket = *_journal.activeTicket;
    if (const std::string fault = LocalArenaTickets::FindFault(ticket, _journal.ownerPlayerId); !fault.empty()) {
        DropTicket();
        return Refusal("arena_ticket_corrupt", fault);
    }
    // A wrong target leaves the ticket open, so the right one can still be settled under it.
    if (ticket.targetPlayerId != targetPlayerId) return Refusal("request_mismatch", "Arena authorization mismatch");
    if (Clock::UtcNow().UnixMilliseconds() > ticket.expiresAtMs) {
        DropTicket();
        return Refusal("ticket_expired", "Battle ticket expired");
    }
    return std::nullopt;
}

void LocalArenaMatches::Commit(PlayerProfile& profile, LadderAttackResult& result, bool reportedWin,
                               int opponentRating) {
    const bool won = result.attackerWon;
    const int best = profile.ladderBestRank;
    // pvpDailyAttacks holds the attacks left, not those made. The figure must be in the result
    // before the journal copies it, or a repeated answer would lack it.
    result.attemptsRemaining =
        std::min(PvPManager::MAX_DAILY_ATTACKS, Rules::AddToCounter(profile.pvpDailyAttacks, -1));

    LocalArenaJournal settled = EmptyJournal();
    settled.completedTicket = _journal.activeTicket->ticket;
    settled.completedTargetPlayerId = _journal.activeTicket->targetPlayerId;
    settled.completedReportedWin = reportedWin;
    settled.completedResult = result;
    settled.profileCommitPending = true;
    settled.committedPvpRating =
        Rules::AddToCounter(profile.pvpRating, PvPManager::RatingDelta(profile.pvpRating, opponentRating, won));
    settled.committedPvpWins = Rules::AddToCounter(profile.pvpWins, won ? 1 : 0);
    settled.committedPvpLosses = Rules::AddToCounter(profile.pvpLosses, won ? 0 : 1);
    settled.committedPvpDailyAttacks = result.attemptsRemaining;
    settled.committedLadderRank = result.newRank;
    // A best rank below 1 means none yet. With a new rank of 40, a best of 0 becomes 40 and a best
    // of 25 stays 25.
    settled.committedLadderBestRank = best < 1 ? result.newRank : std::min(best, result.newRank);

    // The ladder, the journal and the profile are saved in this order. If the run ends before the
    // journal is written, the ticket is still open and the profile unchanged, so settling again
    // computes the same totals; after that, the pending flag finishes the job.
    LocalLadderSim::FinalizeResolvedAttack(settled.completedTicket, result);
    _journal = std::move(settled);
    RewriteJournal();
    ApplyPendingCommit(profile);
    PvPContext::ClearAuthoritativeArenaMatchTicket();
}

LadderAttackResult LocalArenaMatches::Settle(PlayerProfile& profile, const std::string& targetPlayerId,
                                             bool attackerWon) {
    if (!_journal.activeTicket) return AnswerWithoutTicket(targetPlayerId, attackerWon);
    if (std::optional<LadderAttackResult> refusal = CheckTicket(targetPlayerId)) return *refusal;

    const ArenaMatchTicketSnapshot& ticket = *_journal.activeTicket;
    const std::shared_ptr<LadderEntry> you = LocalLadderSim::GetYou(&profile);
    const std::shared_ptr<LadderEntry> target = LocalLadderSim::GetByPlayerId(targetPlayerId, &profile);
    // Missing rows are refused only further down, so their power is passed as -1 here.
    const int waitMs = Rules::EarlyWinWaitMs(ticket, you ? you->teamPower : -1, target ? target->teamPower : -1,
                                             Clock::UtcNow().UnixMilliseconds());
    // Only a reported win has to wait. The ticket stays open, so the same win can be sent again
    // after retryAfterMs.
    if (attackerWon && waitMs > 0) {
        LadderAttackResult tooEarly =
            Refusal("arena_result_too_early", "Arena victory was submitted before the minimum battle time");
        tooEarly.retryAfterMs = waitMs;
        return tooEarly;
    }
    if (!you || !target) return Refusal("invalid_opponent", "Arena opponent was not found");

    const bool won = attackerWon && Rules::WinStands(ticket);
    // This already moves and saves the ladder rows. Should a later step fail, a retry under the
    // same ticket id gets the remembered result instead of a second move.
    LadderAttackResult result =
        LocalLadderSim::ResolveAttack(ticket.ticket, targetPlayerId, won, ticket.arenaMovementMode, &profile);
    if (!result.success) return result;
    // Needed before Commit stores the result: IsSettledResult rejects a loaded one that lacks the
    // versions, both powers or the match hash.
    Rules::AddTicketFacts(result, ticket, attackerWon);
    if (!LocalWeeklyArenaEventStats::RecordAcceptedResult(profile, result, targetPlayerId, ticket.ticket,
                                                          ticket.arenaEventId, ticket.arenaEventScoringVersion)) {
        return Refusal("arena_event_receipt_mismatch", "The local Arena event result could not be verified");
    }
    Commit(profile, result, attackerWon, target->rating);
    return result;
}

}  // namespace qv
