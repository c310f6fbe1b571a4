// The client's view of the arena ladder: who may be challenged, how a win moves the ladder, and who is under attack.
// Ranks count from 1 at the top.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "arena/rules/arena_challenge_rules.h"
#include "engine/async/task.h"

namespace qv {

struct LadderAttackResult;
struct LadderEntry;

class LadderManager : public ArenaChallengeRules {
public:
    // The day's attempts as the server has them. Unless forced, a state younger than 15 s is reused.
    static bool HasAuthoritativeArenaState();
    static Task<bool> RefreshArenaState(bool force);
    static Event<>& ArenaStateChanged();

    static std::shared_ptr<LadderEntry> AttackTarget();
    static void SetAttackTarget(std::shared_ptr<LadderEntry> target);
    static void ClearAttackTarget();
    // Against the running match's opponent, or else the attack target.
    static Task<LadderAttackResult> SubmitAttackResult(bool attackerWon);
    static bool IsAttackTargetTemporarilyUnavailable(const std::string& targetPlayerId);
    // For two minutes.
    static void MarkAttackTargetTemporarilyUnavailable(const std::string& ownerPlayerId,
                                                       const std::string& targetPlayerId);
};

}  // namespace qv
