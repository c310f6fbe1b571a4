// Carries the chosen arena match from the arena screen through preparation and battle to the result. Nothing in it
// outlives the run.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arena/pvp_manager.h"

namespace qv {

class PvPContext {
public:
    static bool IsActiveMatch();
    static bool IsLadderMatch();
    // Null without a match.
    static std::shared_ptr<const PvPManager::PvPOpponent> Opponent();
    static std::shared_ptr<LadderEntry> LadderTarget();
    static int LastRatingDelta();
    static bool LastBattleWon();

    // A match outside the ladder.
    static void StartMatch(PvPManager::PvPOpponent opponent);
    static void StartLadderMatch(std::shared_ptr<LadderEntry> target);
    static void RecordResult(int ratingDelta, bool won);
    // The last result stays, for the screens that show it.
    static void Clear();

    // On success the opponent and the ladder target show the ticket's frozen defence; on failure nothing changes.
    static bool ApplyAuthoritativeArenaMatchTicket(const ArenaMatchTicketSnapshot& ticket,
                                                   std::string_view expectedStageId,
                                                   const std::vector<std::string>& expectedAttackerHeroIds,
                                                   std::string& error);
    static bool HasAuthoritativeArenaMatchTicket();
    static std::optional<ArenaMatchTicketSnapshot> AuthoritativeArenaMatchTicket();
    // The ticket, if it is the one for this battle.
    static std::optional<ArenaMatchTicketSnapshot> TryGetAuthoritativeArenaMatchTicket(
        std::string_view expectedStageId, const std::vector<std::string>& expectedAttackerHeroIds, std::string& error);
    static void ClearAuthoritativeArenaMatchTicket();
};

}  // namespace qv
