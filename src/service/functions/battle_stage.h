// The stage that a battle's id names ("3-7", "Hard_3-7", "Boss_IceGolem_7", a weekly dungeon's "Dungeon_12_4" or
// "Dungeon_sunkenSun_12_4", a faction campaign's "21-4"), read the way the game's battle setup names it, with what a
// battle of it costs and whether this player may fight it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "battle/rules/stage_victory.h"
#include "core/enums.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::service {

struct BattleStage {
    VictoryStage victory;
    int energyCost = 0;
    int dungeonWeek = -1;                     // the rotation week a dungeon battle was named for
    std::optional<HeroFactionGroup> faction;  // the faction whose heroes alone may fight a faction stage
};

// Nothing for an id that names no stage the service settles.
std::optional<BattleStage> ResolveBattleStage(std::string_view stageId);
// The story's order, the hard tier's, a boss's level gate, a dungeon's week and a faction campaign's order.
bool IsBattleStageOpen(const BattleStage& stage, const PlayerProfile& profile);

}  // namespace qv::service
