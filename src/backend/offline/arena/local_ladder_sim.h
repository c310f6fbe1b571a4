// The offline arena ladder: 119 generated opponents, the same on every device, and the player, who alone moves rows by
// winning. Whatever it hands out is a copy. The profile may be null.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backend/offline/local_board.h"

namespace qv {

class LocalLadderSim {
public:
    static constexpr const char* PREF_KEY = "local_ladder_v1";
    static constexpr const char* YOU_ID = LocalBoard::YouId;
    static constexpr int LADDER_SIZE = 120;

    static LadderPage GetPage(int startRank, int count, const PlayerProfile* profile);
    // From the farthest to the nearest.
    static LadderPage GetChallengeCandidates(const PlayerProfile* profile, int scoringVersion);
    // Null, or rank 0, when there is no such row.
    static std::shared_ptr<LadderEntry> GetYou(const PlayerProfile* profile);
    static std::shared_ptr<LadderEntry> GetByPlayerId(std::string_view playerId, const PlayerProfile* profile);
    static int GetYourRank(const PlayerProfile* profile);

    // The last ticket is remembered, and answered again without moving anybody. An empty one is not.
    static LadderAttackResult ResolveAttack(const std::string& resultTicket, const std::string& targetPlayerId,
                                            bool attackerWon, std::string_view movementMode,
                                            const PlayerProfile* profile);
    // Replaces what a replay of the last ticket answers.
    static void FinalizeResolvedAttack(std::string_view resultTicket, const LadderAttackResult& result);
    static void SaveDefense(const std::vector<std::string>& heroIds, const PlayerProfile* profile);

    static void DropCachedStore();
    static void DebugReset();
};

}  // namespace qv
