// What the server's reason for refusing a battle start means to the player. Codes compare exactly.
#pragma once

#include <string>
#include <string_view>

namespace qv {

struct BattleStartRefusal {
    // Both are empty when the server gave no reason, or was never asked.
    std::string code;
    std::string serverMessage;

    bool ShouldShowBattleStartRetry() const;
    // The opponent or the ticket has changed, so the ladder must be looked at again.
    bool IsStaleArenaStartCode() const;
    bool IsDefenderUnavailable() const;
    // Worded for the kind of battle that is chosen.
    std::string BattleStartFailureMessage() const;
};

}  // namespace qv
