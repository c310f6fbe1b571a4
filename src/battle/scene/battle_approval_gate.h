// Carries the backend's approval of a battle start from squad selection into the battle scene, so that the backend is
// asked only once. It holds at most one approval, in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::BattleApprovalGate {

inline constexpr double FreshSeconds = 120;

// The heroes are asset names, leader first. With an empty stage, player or squad the gate is cleared instead.
// `fightSeed` is the approval's seed of the fight's chances, empty when it gave none.
void NoteApproved(const std::string& stageId, const std::string& playerId, int64_t accountGeneration,
                  const std::vector<std::string>& orderedHeroIds, const std::string& fightSeed = "");
// The approved stage id, if the approval is fresh and for exactly this battle. The gate is empty afterwards either way.
std::optional<std::string> TryConsumeApproved(const std::string& expectedStageId, const std::string& playerId,
                                              int64_t accountGeneration,
                                              const std::vector<std::string>& orderedHeroIds);
// The fight's seed of the approval that was consumed last; empty when it gave none.
const std::string& ConsumedFightSeed();
void Clear();

}  // namespace qv::BattleApprovalGate
