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
double approvedAt = 0;

}  // namespace

void BattleApprovalGate::NoteApproved(const std::string& stageId, const std::string& playerId,
                                      int64_t accountGeneration, const std::vector<std::string>& orderedHeroIds) {
    if (stageId.empty() || playerId.empty() || orderedHeroIds.empty()) return Clear();
    held = Approval{stageId, playerId, accountGeneration, orderedHeroIds};
    approvedAt = Time::RealtimePrecise();
}

std::optional<std::string> BattleApprovalGate::TryConsumeApproved(const std::string& expectedStageId,
                                                                  const std::string& playerId,
                                                                  int64_t accountGeneration,
                                                                  const std::vector<std::string>& orderedHeroIds) {
    const Approval wanted{expectedStageId, playerId, accountGeneration, orderedHeroIds};
    const bool fits = std::exchange(held, std::nullopt) == wanted;
    if (!fits || Time::RealtimePrecise() - approvedAt > FreshSeconds) return std::nullopt;
    return expectedStageId;
}

void BattleApprovalGate::Clear() { held.reset(); }

}  // namespace qv
