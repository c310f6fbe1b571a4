// One battle with the backend's answer to it, and what follows from the two for telemetry and for the player.
#pragma once

#include "app/game_services.h"
#include "battle/rules/stage_victory.h"
#include "core/records/battle_records.h"

namespace qv {

struct SettledBattle {
    BattleSubmission submission;
    BattleResult result;
    GameServices::LiveBattleSettlementContext context;
    std::string ownerPlayerId;
    bool recovered = false;      // from the journal of an earlier attempt, not from the running battle
    bool pendingOutbox = false;  // the server client still holds the submission
    float elapsedSeconds = 0;    // since the result was sent

    // Rebuilds the submission and the context from what the answer echoes.
    static SettledBattle FromRecovered(const BattleResult& result, const std::string& ownerPlayerId);

    bool IsTerminalBattleSettlement() const { return result.validated || !pendingOutbox; }
    bool IsAccepted() const { return result.success && result.validated; }
    bool IsSavedVictory() const { return submission.victory && IsAccepted() && result.starsEarned > 0; }
    int Stars() const;
    // Empty when nothing identifies the battle.
    std::string SettlementId() const;
    // Empty when the battle was not for faction tokens.
    std::string FactionProgressNotice() const;

    void TrackDeferredBattleSettlement() const;
    void TrackConfirmation() const;
    void TrackCompletion(int64_t goldBalance) const;
};

}  // namespace qv
