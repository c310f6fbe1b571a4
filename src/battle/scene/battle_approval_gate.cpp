/*
 * Keeps one approval and its seed in file-level variables, from NoteApproved until
 * TryConsumeApproved takes it. Consuming moves the seed to a second variable, where
 * ConsumedFightSeed finds it after the approval is gone.
 */
#include "battle/scene/battle_approval_gate.h"

#include <utility>

#include "base/time.h"

namespace qv {
namespace {

struct Approval {
    std::string stageId;
    std::string playerId;
    int64_t accountGeneration = 0;
    std::vector<std::string> orderedHeroIds;

    bool operator==(const Approval&) const = default;
};

std::optional<Approval> held;
std::string heldFightSeed;
std::string consumedFightSeed;
double approvedAt = 0;

}  // namespace

void BattleApprovalGate::NoteApproved(const std::string& stageId, const std::string& playerId,
                                      int64_t accountGeneration, const std::vector<std::string>& orderedHeroIds,
                                      const std::string& fightSeed) {
    if (stageId.empty() || playerId.empty() || orderedHeroIds.empty()) return Clear();
    held = Approval{stageId, playerId, accountGeneration, orderedHeroIds};
    heldFightSeed = fightSeed;
    approvedAt = Time::RealtimePrecise();
}

std::optional<std::string> BattleApprovalGate::TryConsumeApproved(const std::string& expectedStageId,
                                                                  const std::string& playerId,
                                                                  int64_t accountGeneration,
                                                                  const std::vector<std::string>& orderedHeroIds) {
    const Approval wanted{expectedStageId, playerId, accountGeneration, orderedHeroIds};
    // The exchange empties the gate before the comparison, so a mismatch also uses up the
    // approval. An empty gate equals nothing, and the same heroes in another order do not match.
    const bool fits = std::exchange(held, std::nullopt) == wanted;
    // An approval exactly 120 seconds old still passes. A refusal leaves consumedFightSeed as it
    // was.
    if (!fits || Time::RealtimePrecise() - approvedAt > FreshSeconds) return std::nullopt;
    consumedFightSeed = std::exchange(heldFightSeed, "");
    return expectedStageId;
}

const std::string& BattleApprovalGate::ConsumedFightSeed() { return consumedFightSeed; }

// The consumed seed stays, so clearing the gate does not take it from a fight that has already
// started.
void BattleApprovalGate::Clear() {
    held.reset();
    heldFightSeed.clear();
}

}  // namespace qv
