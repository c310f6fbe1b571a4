// Starts an approved arena match from the two frozen teams of its ticket. A ticket that is missing, or whose attacker
// does not come to the power that was frozen, sends the player back to the arena; other faults offer a retry.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "arena/rules/arena_combat_team_factory.h"
#include "core/records/arena_records.h"

namespace qv {

class BattleStartGuard;
struct BattleSession;
struct BattleStartFlowContext;

// The tickets that failed the power check in this run of the game. Only their hashes are kept.
namespace ArenaTicketQuarantine {

inline constexpr size_t MaxQuarantinedArenaTickets = 32;

// Empty for an empty ticket.
std::string ArenaTicketDiagnosticHash(const std::string& ticket);
// True when it was not there before. The oldest ticket makes room.
bool QuarantineArenaTicket(const std::string& ticket);
bool IsArenaTicketQuarantined(const std::string& ticket);

}  // namespace ArenaTicketQuarantine

class ArenaMatchBuild {
public:
    ArenaMatchBuild(BattleSession& session, BattleStartGuard& guard) : _session(session), _guard(guard) {}

    // True when combat is running.
    bool TryStart(const std::vector<std::string>& attackerIds, BattleStartFlowContext& flow);

private:
    // Always false, for the caller to return.
    bool AbortArenaMatchBuild(const std::string& phase, const std::string& reason,
                              const ArenaTeamBuildDiagnostics* attacker = nullptr);
    bool QuarantineMismatch(const ArenaTeamBuildDiagnostics& attacker);
    void ReturnToArena(const char* errorCode);

    BattleSession& _session;
    BattleStartGuard& _guard;
    std::optional<ArenaMatchTicketSnapshot> _match;
};

}  // namespace qv
