// Issues and checks the match tickets of the offline arena, as the server does for the real one.
#pragma once

#include <optional>
#include <string>

#include "core/records/arena_records.h"

namespace qv {

struct BattleSubmission;
struct PlayerProfile;

class LocalArenaTickets {
public:
    // Freezes the player's chosen heroes and the target's defence. Nothing, after a warning, when either is invalid.
    static std::optional<ArenaMatchTicketSnapshot> Issue(const std::string& ownerId, const PlayerProfile& profile,
                                                         const BattleSubmission& submission, int playerRank,
                                                         const LadderEntry& target);
    // What is wrong with a ticket that was stored for this owner; empty when nothing is.
    static std::string FindFault(const ArenaMatchTicketSnapshot& ticket, const std::string& ownerId);
};

}  // namespace qv
