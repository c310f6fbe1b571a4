// Settles one arena battle: a ladder match through the backend, any other by the device's rating rule. The answer may
// come after the scene has gone, and is then only reported.
#pragma once

#include <string>

#include "app/game_services.h"
#include "battle/scene/battle_session.h"

namespace qv {

class BattleResultScreen;
class BattleUI;
struct LadderAttackResult;

class ArenaSettlement : public Component {
public:
    explicit ArenaSettlement(BattleUI& screen);

    Task<> HandlePvPBattleEndedAsync(bool victory);

private:
    Task<LadderAttackResult> SubmitToLadder(bool victory);
    void HandleLateAnswer(const LadderAttackResult& answer, bool pending) const;
    void HandleRefusal(const LadderAttackResult& answer, bool pending);
    void ApplyResult(const LadderAttackResult& outcome);
    void TrackCompletion(bool victory) const;
    void TrackPendingArenaSettlement(const LadderAttackResult& answer, const char* phase) const;
    Routine ReturnToPvPAfterDelay(std::string toast);

    // All as they were when the battle ended.
    Ref<BattleResultScreen> _result;
    BattleSession _session;
    AccountFence _account = AccountFence::Capture();
    std::string _battleId;
    std::string _ownerPlayerId;
    bool _ladderMatch = false;
    int _stars = 0;
    int _ratingBefore = 0;
    int _opponentRating = 0;
};

}  // namespace qv
