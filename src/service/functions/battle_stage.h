// The stage that a battle's id names ("3-7", "Hard_3-7", "Boss_IceGolem_7"), read the way the game's battle setup
// names it, with what a battle of it costs and whether this player may fight it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "battle/rules/stage_victory.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::service {

struct BattleStage {
    VictoryStage victory;
    int energyCost = 0;
};

// Nothing for an id that names no stage the service settles.
std::optional<BattleStage> ResolveBattleStage(std::string_view stageId);
// The story's order, the hard tier's and a boss's level gate.
bool IsBattleStageOpen(const BattleStage& stage, const PlayerProfile& profile);

}  // namespace qv::service
