// One arena match as whoever issues it sees it: both teams frozen from what each side fields, the ticket whose hashes
// bind them, and which reported result that ticket believes. The offline ladder and the service issue and judge
// matches with these same rules.
#pragma once

#include <string>
#include <vector>

#include "base/date_time.h"
#include "core/records/arena_records.h"

namespace qv {

struct PlayerProfile;

class ArenaMatchRules {
public:
    // A team this much stronger may win before the ticket's minimum age.
    static constexpr int kEarlyWinPowerRatioBp = 15000;
    static constexpr const char* kPowerGuardReason = "power_integrity_guard";

    // These answer what is wrong with the team, or nothing when it is frozen and sealed.
    // A team of the player's own heroes, at their levels, gear, skills and leader abilities.
    static std::string FreezeOwnedTeam(ArenaTeamCombatSnapshot& team, const PlayerProfile& profile,
                                       const std::vector<std::string>& heroIds);
    // A team as a ladder row describes it, every ability at level 1 (the generated defenders).
    static std::string FreezeRowTeam(ArenaTeamCombatSnapshot& team, const LadderEntry& row);

    // Everything but the teams and their hashes. `rulesVersion` is the one the client asked for.
    struct Terms {
        std::string ticketId;
        std::string stageId;
        int rulesVersion = 1;
        int playerRank = 0;
        DateTime utcNow;
    };
    static ArenaMatchTicketSnapshot BuildTicket(const Terms& terms, const LadderEntry& target,
                                                ArenaTeamCombatSnapshot attacker, ArenaTeamCombatSnapshot defender);

    static bool HasExpectedMovement(const ArenaMatchTicketSnapshot& ticket);
    // For a ticket with both teams.
    static bool HasTrueHashes(const ArenaMatchTicketSnapshot& ticket);

    // True when a reported win stands by the powers frozen in the ticket.
    static bool WinStands(const ArenaMatchTicketSnapshot& ticket);
    // 0 when a win may be reported now; a negative power means the row is missing.
    static int EarlyWinWaitMs(const ArenaMatchTicketSnapshot& ticket, int attackerRowPower, int targetRowPower,
                              int64_t nowMs);
    // The ticket's facts on a resolved result: the adjustment, the powers and the hash.
    static void AddTicketFacts(LadderAttackResult& result, const ArenaMatchTicketSnapshot& ticket, bool reportedWin);
    // A counter that never drops below 0 nor overflows.
    static int AddToCounter(int counter, int change);
};

}  // namespace qv
