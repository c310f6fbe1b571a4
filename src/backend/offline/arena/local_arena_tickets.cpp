/*
 * Builds a match ticket from two frozen teams and the terms of the match, and later decides
 * whether a stored ticket may still be used. Both directions report trouble by value: issuing
 * gives no ticket, checking gives a text. Nothing is kept here between calls; the caller stores
 * the ticket and passes it back in.
 */
#include "backend/offline/arena/local_arena_tickets.h"

#include "arena/rules/arena_match_rules.h"
#include "arena/rules/arena_ticket_codec.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/random.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"

namespace qv {
namespace {

using Contract = ArenaCombatSnapshotContract;
using Team = ArenaTeamCombatSnapshot;

}  // namespace

std::optional<ArenaMatchTicketSnapshot> LocalArenaTickets::Issue(const std::string& ownerId,
                                                                 const PlayerProfile& profile,
                                                                 const BattleSubmission& submission, int playerRank,
                                                                 const LadderEntry& target) {
    // The freeze functions fill the team they are given and return a fault text, which is empty on
    // success.
    Team attacker{.ownerId = ownerId, .role = Contract::AttackerRole};
    if (const std::string fault = ArenaMatchRules::FreezeOwnedTeam(attacker, profile, submission.heroInstanceIds);
        !fault.empty()) {
        Log::Warning("[Arena] Local attacker snapshot failed: {}", fault);
        return std::nullopt;
    }
    Team defender{.ownerId = target.playerId, .role = Contract::DefenderRole};
    if (const std::string fault = ArenaMatchRules::FreezeRowTeam(defender, target); !fault.empty()) {
        Log::Warning("[Arena] Local defender snapshot failed: {}", fault);
        return std::nullopt;
    }
    const ArenaMatchRules::Terms terms{.ticketId = "local-arena-" + Guid::New(),
                                       .stageId = submission.stageId,
                                       .rulesVersion = submission.arenaChallengeRulesVersion,
                                       .playerRank = playerRank,
                                       .utcNow = Clock::UtcNow()};
    return ArenaMatchRules::BuildTicket(terms, target, std::move(attacker), std::move(defender));
}

std::string LocalArenaTickets::FindFault(const ArenaMatchTicketSnapshot& ticket, const std::string& ownerId) {
    // Comes first because the last line reads the attacker's owner, and CanReuseTicket reads the
    // attacker after an empty answer.
    if (!ticket.attacker) return "The local Arena ticket is incomplete or corrupt.";
    // Ties the stage to the target, which lets callers compare the stage alone to know that the
    // opponent is the same.
    if (ticket.stageId != std::string(Contract::kStagePrefix) + ticket.targetPlayerId) {
        return "The local Arena ticket stage identity is invalid.";
    }
    if (std::string error; !Contract::TryValidateMatch(&ticket, {}, {}, nullptr, error)) return error;
    if (!ArenaTicketCodec::HasStandardLifetime(ticket) || !ArenaTicketCodec::HasKnownChallengeKind(ticket)) {
        return "The local Arena ticket lifetime or metadata is invalid.";
    }
    if (!ArenaMatchRules::HasExpectedMovement(ticket)) return "The local Arena ticket movement rule is invalid.";
    if (!ArenaMatchRules::HasTrueHashes(ticket)) return "The local Arena ticket hash is invalid.";
    // An intact ticket still fails when it was issued to another owner.
    return ticket.attacker->ownerId == ownerId ? "" : "The local Arena ticket owner is invalid.";
}

}  // namespace qv
