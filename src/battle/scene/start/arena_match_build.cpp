/*
 * Starts an arena fight from the two teams frozen in its ticket, or turns a failure into one way
 * out. TryStart checks the ticket, the quarantine, the attacker, the defender and the runtime
 * teams in that order. A failed check returns through AbortArenaMatchBuild, which reports it and
 * then either redirects to the arena or offers a retry. A power mismatch puts the ticket's hash
 * into a queue that outlives the ArenaMatchBuild object, so a later attempt with that ticket stops
 * before a team is built. QuarantineMismatch reads _match, so TryStart must have filled it first.
 */
#include "battle/scene/start/arena_match_build.h"

#include <deque>

#include "analytics/analytics_tracker.h"
#include "analytics/battle_telemetry.h"
#include "app/game_services.h"
#include "arena/ladder_manager.h"
#include "arena/pvp_context.h"
#include "arena/rules/arena_ticket_codec.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "battle/fight/battle_manager.h"
#include "battle/scene/battle_approval_gate.h"
#include "battle/scene/battle_exit.h"
#include "battle/scene/battle_session.h"
#include "battle/scene/start/battle_start_guard.h"
#include "core/profile/player_profile.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

// Limits the reason in the failure event only; the log warnings carry the error text uncut.
constexpr int kLongestReason = 160;

// Shared by all matches and held in memory only. AddUnique keeps it free of repeats.
std::deque<std::string> quarantinedHashes;  // oldest first

}  // namespace

// The fixed prefix keeps this hash apart from other hashes of the same text. Changing it also
// changes the ticket_hash sent to analytics.
std::string ArenaTicketQuarantine::ArenaTicketDiagnosticHash(const std::string& ticket) {
    return ticket.empty() ? "" : ArenaTicketCodec::HashCanonical("arena-ticket-diagnostic-v1|" + ticket);
}

bool ArenaTicketQuarantine::QuarantineArenaTicket(const std::string& ticket) {
    // The empty ticket must be turned away here: its hash is the empty string, and once stored
    // that would make every empty ticket count as quarantined.
    if (ticket.empty() || !AddUnique(quarantinedHashes, ArenaTicketDiagnosticHash(ticket))) return false;
    // One call adds at most one hash, so one removal is enough: the 33rd goes in and the oldest
    // goes out, after which that oldest ticket is no longer recognised.
    if (quarantinedHashes.size() > MaxQuarantinedArenaTickets) quarantinedHashes.pop_front();
    return true;
}

bool ArenaTicketQuarantine::IsArenaTicketQuarantined(const std::string& ticket) {
    return Contains(quarantinedHashes, ArenaTicketDiagnosticHash(ticket));
}

bool ArenaMatchBuild::TryStart(const std::vector<std::string>& attackerIds, BattleStartFlowContext& flow) {
    std::string error;
    // The session's stage id must already be set, since the ticket is looked up by it and by the
    // attackers.
    _match = PvPContext::TryGetAuthoritativeArenaMatchTicket(_session.currentStageId, attackerIds, error);
    if (!_match) {
        Log::Warning("[BattleUI] Arena ticket rejected before combat: {}", error);
        return AbortArenaMatchBuild("ticket", error);
    }
    if (ArenaTicketQuarantine::IsArenaTicketQuarantined(_match->ticket)) {
        Log::Warning("[BattleUI] Arena ticket was already quarantined before combat.");
        return AbortArenaMatchBuild("ticket_quarantined",
                                    "Arena ticket was quarantined after an earlier frozen-power mismatch.");
    }
    // A ticket that passed its checks has both teams.
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access)
    const ArenaTeamBuild attacker = ArenaCombatTeamFactory::TryBuildTeam(_match->attacker.value(), true);
    // Only this failure passes diagnostics on, so only the attacker's team can lead to a
    // quarantine.
    if (!attacker) {
        Log::Warning("[BattleUI] Arena attacker snapshot rejected: {}", attacker.error);
        return AbortArenaMatchBuild("attacker_snapshot", attacker.error, &attacker.diagnostics);
    }
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access)
    const ArenaTeamBuild defender = ArenaCombatTeamFactory::TryBuildTeam(_match->defender.value(), false);
    if (!defender) {
        Log::Warning("[BattleUI] Arena defender snapshot rejected: {}", defender.error);
        return AbortArenaMatchBuild("defender_snapshot", defender.error);
    }

    _session.Begin("arena");
    // A stale start leaves without a popup or a failure event, because the flow reports the
    // discard itself. Passing also proves that the manager used below exists.
    if (!flow.ContinueBattleStartAfterAwait("arena_runtime_start")) return false;
    if (!flow.manager->TryStartArenaBattle(attacker.units, defender.units, attacker.telemetryHeroes, error)) {
        Log::Warning("[BattleUI] Arena runtime teams rejected: {}", error);
        return AbortArenaMatchBuild("runtime_teams", error);
    }
    // Tracked only once the manager has taken both teams, so a refused match never counts as
    // started.
    AnalyticsTracker::TrackBattleStarted({.battleType = _session.battleType,
                                          .stageId = _session.currentStageId,
                                          .playerUnits = Count(attacker.units),
                                          .enemyUnits = Count(defender.units)});
    return true;
}

bool ArenaMatchBuild::AbortArenaMatchBuild(const std::string& phase, const std::string& reason,
                                           const ArenaTeamBuildDiagnostics* attacker) {
    const auto opponent = PvPContext::Opponent();
    EventBody body{{"phase", phase},
                   {"reason", Utf16Prefix(reason, kLongestReason)},
                   {"opponent_id", opponent ? opponent->opponentId : ""},
                   {"stage_id", _session.currentStageId}};
    // An attacker snapshot can also fail for another reason; it then gets the retry popup like a
    // defender's.
    const bool powerMismatch = attacker && attacker->PowerMismatch;
    if (powerMismatch) {
        // QuarantineMismatch runs while the body is being filled, so its own detailed event goes
        // out before the failure event below.
        body.Merge({{"ticket_quarantined", true}, {"quarantine_first_observation", QuarantineMismatch(*attacker)}});
    }
    AnalyticsTracker::Track("arena_match_build_failed", body);

    // Tested before the phase, because a mismatch arrives as "attacker_snapshot" and would
    // otherwise end in the retry popup.
    if (powerMismatch) {
        ReturnToArena("arena_attacker_power_mismatch");
    } else if (phase == "ticket_quarantined") {
        ReturnToArena("arena_ticket_quarantined");
    } else if (phase == "ticket") {
        ReturnToArena(PvPContext::HasAuthoritativeArenaMatchTicket() ? "arena_ticket_invalid" : "arena_ticket_missing");
    } else {
        _guard.ShowFailure("Arena battle could not start",
                           "The opponent's defense could not be loaded. Their team may have just changed - try again "
                           "or pick another opponent.");
    }
    return false;
}

// True the first time for a ticket. Only a match that was built can mismatch.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
bool ArenaMatchBuild::QuarantineMismatch(const ArenaTeamBuildDiagnostics& attacker) {
    // A ticket seen before stops here, so the target is marked and the details are sent once while
    // its hash is held.
    if (!ArenaTicketQuarantine::QuarantineArenaTicket(_match->ticket)) return false;
    const auto player = GameServices::Player();
    LadderManager::MarkAttackTargetTemporarilyUnavailable(player ? player->playerId : "", _match->targetPlayerId);
    AnalyticsTracker::Track("arena_attacker_power_mismatch_quarantined",
                            {{"expected_power", attacker.ExpectedPower},
                             {"computed_power", attacker.ComputedPower},
                             {"power_delta", attacker.ComputedPower - attacker.ExpectedPower},
                             {"ordered_hero_hash", attacker.OrderedHeroHash},
                             {"frozen_build_hash", attacker.FrozenBuildHash},
                             {"local_kit_hash", attacker.LocalKitHash},
                             {"snapshot_hash", attacker.SnapshotHash},
                             {"ticket_hash", ArenaTicketQuarantine::ArenaTicketDiagnosticHash(_match->ticket)},
                             {"match_hash", _match->matchHash},
                             {"diagnostic_version", 1}});
    return true;
}
// NOLINTEND(bugprone-unchecked-optional-access)

void ArenaMatchBuild::ReturnToArena(const char* errorCode) {
    AnalyticsTracker::Track("arena_stale_target_redirect",
                            {{"error_code", errorCode}, {"source", "battle_ticket_build"}});
    // Makes the running start stale before the scene is left, so a continuation that wakes later
    // stops at its next check.
    _guard.InvalidateBattleStartLifetime("arena_redirect");
    BattleApprovalGate::Clear();
    Toast::Show("Arena rankings changed. Opponents were refreshed.", 3.5f);
    BattleExit::ReturnToArena();
}

}  // namespace qv
