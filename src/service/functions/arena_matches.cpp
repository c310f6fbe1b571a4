/*
 * Opens an arena fight and issues the ticket that its result is later judged against. A start
 * first passes the revision check, then is either answered from the stored match, when it repeats
 * it, or settles an unreported one as lost. Only when the attacks, the opponent's rank, both teams
 * and the defender's lock have passed is an attack spent and the new match written. The match, the
 * frozen fight and the lock all carry the same ticket id, which ties them together when the result
 * arrives.
 */
#include "service/functions/arena_matches.h"

#include "arena/rules/arena_challenge_rules.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "arena/rules/arena_match_rules.h"
#include "arena/rules/pvp_rules.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "events/weekly_arena_event_schedule.h"
#include "service/functions/arena_match_store.h"
#include "service/functions/arena_rows.h"
#include "service/functions/battle_tickets.h"
#include "service/functions/frozen_fights.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::service {
namespace {

using Contract = ArenaCombatSnapshotContract;

FunctionAnswer Refuse(const FunctionCall& call, std::string_view code, std::string_view message) {
    Json record = RefusalRecord(call.parameter, code, message);
    record.Set("stageId", call.parameter["stageId"]);
    return FunctionAnswer::Result(std::move(record));
}

// Empty when the client plays this service's arena.
std::pair<std::string_view, std::string_view> CapabilityFault(const BattleSubmission& submission) {
    // Each revision must be equal, so a newer client is refused as an older one is. The first
    // difference found is the one reported.
    if (submission.arenaTicketSchemaVersion != Contract::TicketSchemaVersion) {
        return {"arena_ticket_schema_unsupported", "This Arena ticket schema is not supported"};
    }
    if (submission.arenaSnapshotRevision != Contract::SnapshotRevision) {
        return {"arena_snapshot_revision_mismatch", "The Arena team snapshot revision differs"};
    }
    if (submission.arenaCombatRevision != Contract::CombatRevision) {
        return {"arena_combat_revision_mismatch", "The Arena combat revision differs"};
    }
    return {};
}

// Built from the stored match alone, so a repeated start receives the same ticket and fight seed
// as the first.
Json Approval(const ArenaMatch& match) {
    const ArenaMatchTicketSnapshot& ticket = match.ticket;
    return Json::Object({{"success", true},
                         {"ticket", ticket.ticket},
                         {"stageId", ticket.stageId},
                         {"fightSeed", match.fightSeed},
                         {"arenaChallengeRulesVersion", ticket.arenaChallengeRulesVersion},
                         {"arenaTicket", ToJson(ticket)}});
}

// The squad is compared in order: heroes a, b, c sent again as b, a, c are a new start, which
// settles the open match as lost.
bool IsRepeat(const std::optional<ArenaMatch>& match, const BattleSubmission& submission, DateTime now) {
    return match && !match->settled && match->ticket.stageId == submission.stageId &&
           match->squad == submission.heroInstanceIds &&
           now.UnixMilliseconds() - match->ticket.issuedAtMs <= kBattleStartRepeatWindow.TotalMilliseconds();
}

// The defender's frozen team: a generated defender's from its row, a player's as it was saved.
std::optional<ArenaTeamCombatSnapshot> DefenderTeam(ArenaLadder& ladder, const LadderSlot& slot) {
    if (!slot.generated) {
        std::optional<ArenaDefense> defense = ladder.DefenseOf(slot.playerId);
        if (!defense) return std::nullopt;
        return defense->team;
    }
    ArenaTeamCombatSnapshot team{.ownerId = slot.playerId, .role = Contract::DefenderRole};
    // FreezeRowTeam returns the fault as text, so an empty answer means that the team is complete.
    if (!ArenaMatchRules::FreezeRowTeam(team, slot.row).empty()) return std::nullopt;
    return team;
}

}  // namespace

void SpendArenaAttack(PlayerProfile& profile) {
    profile.pvpDailyAttacks =
        std::min(PvPRules::MAX_DAILY_ATTACKS, ArenaMatchRules::AddToCounter(profile.pvpDailyAttacks, -1));
}

// The cap holds here too: when the counter already stands at the daily maximum, the returned
// attack adds nothing.
void GiveAttackBack(PlayerProfile& profile) {
    profile.pvpDailyAttacks =
        std::min(PvPRules::MAX_DAILY_ATTACKS, ArenaMatchRules::AddToCounter(profile.pvpDailyAttacks, 1));
}

FunctionAnswer BeginArenaBattle(FunctionCall& call, const BattleSubmission& submission) {
    if (const auto [code, message] = CapabilityFault(submission); !code.empty()) return Refuse(call, code, message);
    ArenaLadder ladder(call.store);
    // Taken before any position is read, as SubmitLadderAttack does, so that the ranks checked
    // below are still the ranks written into the ticket.
    ladder.LockForMove();
    int you = EnterArena(call, ladder);
    PlayerProfile& profile = call.profile;
    std::optional<ArenaMatch> previous = LoadArenaMatch(call.store, call.playerId);
    // Must come before the settlement and the attack count: a client that missed the answer would
    // otherwise lose the match it just started, or be refused because that match took its last
    // attack.
    if (IsRepeat(previous, submission, call.now)) return FunctionAnswer::Result(Approval(*previous));
    // A match started and never reported is a fight lost: the new start settles it so before anything else, whatever
    // becomes of the new one, so that walking away from a losing fight costs what losing it does.
    if (previous && !previous->settled) {
        SettleArenaOutcome(call, ladder, *previous, false);
        // The settlement writes to the ladder, so the caller's position is read again.
        you = ladder.PositionOf(call.playerId).value_or(you);
    }
    // Counted after the settlement, which itself spends an attack for a match that had not spent
    // one at its start.
    if (profile.pvpDailyAttacks < 1) return Refuse(call, "no_arena_attempts", "No Arena attacks remaining today.");

    // The stage id must begin with the prefix, as the caller has to ensure: "PvP_abc" gives the
    // defender "abc".
    const std::string defenderId = submission.stageId.substr(Contract::kStagePrefix.size());
    const std::optional<int> target = ladder.PositionOf(defenderId);
    const std::optional<LadderSlot> slot = target ? ladder.At(*target) : std::nullopt;
    if (!slot || defenderId == call.playerId) {
        return Refuse(call, "arena_defender_unavailable", "That opponent is not on the ladder");
    }
    const int rulesVersion = ArenaChallengeRules::NormalizeChallengeRulesVersion(submission.arenaChallengeRulesVersion);
    if (!ArenaChallengeRules::IsOpponentRankChallengeableForRules(
            you + 1, *target + 1, WeeklyArenaEventSchedule::ActiveScoringVersion(call.now), rulesVersion)) {
        return Refuse(call, "opponent_changed", "That opponent's rank changed");
    }
    std::optional<ArenaTeamCombatSnapshot> defender = DefenderTeam(ladder, *slot);
    if (!defender) return Refuse(call, "invalid_defender_team", "That opponent has no defense yet");
    const std::optional<DefenderLock> lock = LockDefender(call.store, defenderId);
    // The attacker's own lock never blocks them, and a lock whose end equals the present
    // millisecond has already run out. One taken at time t therefore holds others off until t +
    // 600000.
    if (lock && lock->attackerId != call.playerId && lock->untilMs > call.now.UnixMilliseconds()) {
        return Refuse(call, "arena_defender_unavailable", "That opponent is already under attack");
    }
    ArenaTeamCombatSnapshot attacker{.ownerId = call.playerId, .role = Contract::AttackerRole};
    if (const std::string fault = ArenaMatchRules::FreezeOwnedTeam(attacker, profile, submission.heroInstanceIds);
        !fault.empty()) {
        return Refuse(call, "invalid_arena_team", fault);
    }

    // A copy, given the id and rank found just now, so the ticket names the defender's present
    // place and the ladder's row stays as it is.
    LadderEntry targetRow = slot->row;
    targetRow.playerId = defenderId;
    targetRow.rank = *target + 1;
    const ArenaMatchTicketSnapshot ticket =
        ArenaMatchRules::BuildTicket({.ticketId = NewOpaqueId(),
                                      .stageId = submission.stageId,
                                      .rulesVersion = rulesVersion,
                                      .playerRank = you + 1,
                                      .utcNow = call.now},
                                     targetRow, std::move(attacker), std::move(*defender));
    SpendArenaAttack(profile);
    // The attackSpent mark keeps the settlement from spending a second attack, and tells it that
    // there is one to give back if the match is void.
    const ArenaMatch match{
        .ticket = ticket, .squad = submission.heroInstanceIds, .fightSeed = NewFightSeed(), .attackSpent = true};
    SaveArenaMatch(call.store, call.playerId, match);
    // Without a frozen fight under this ticket the service cannot play the fight again, and a
    // reported win would be refused.
    SaveFrozenFight(call.store, kArenaFights, call.playerId,
                    FreezeFight(profile, ticket.ticket, match.fightSeed, match.squad));
    SaveDefenderLock(call.store, defenderId,
                     {.attackerId = call.playerId,
                      .ticket = ticket.ticket,
                      .untilMs = call.now.UnixMilliseconds() + kDefenderLockMs});
    AdvanceRevision(profile);
    return FunctionAnswer::Result(Approval(match));
}

}  // namespace qv::service
