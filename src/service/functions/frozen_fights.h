// What a fight is built from, frozen with its approval: the seed, the squad and the part of the player that the fight
// reads (`FightPlayer`: the squad's heroes, their gear, talents, skill and leader levels). An upgrade bought between
// the start and the result changes nothing in the fight that the service plays again, as it changed nothing in the
// fight played.
//
// Kept apart from the approvals, one row a player in a table for each kind of fight, so that a start still reads its
// small ticket alone and only a result reads what was frozen.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/record.h"
#include "battle/rules/fight_player.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::service {

class Transaction;

// The player's part (`FightPlayer`) and what the fight was approved with.
struct FrozenFight : FightPlayer {
    std::string ticket;  // the approval it was frozen with
    std::string fightSeed;
    std::vector<std::string> squad;
    // A raid's boss, its tier, the pool's hit points when the attempt began and its full hit points.
    std::string raidBossId;
    int raidTier = 0;
    int64_t raidPoolHp = 0;
    int64_t raidMaxPoolHp = 0;

    QV_RECORD_EXTENDS(FightPlayer, ticket, fightSeed, squad, raidBossId, raidTier, raidPoolHp, raidMaxPoolHp)
};

// The tables, one for each kind of fight that a player may have open at once.
inline constexpr const char* kStageFights = "battle_fights";
inline constexpr const char* kArenaFights = "arena_fights";
inline constexpr const char* kRaidFights = "raid_fights";

FrozenFight FreezeFight(const PlayerProfile& profile, std::string ticket, std::string fightSeed,
                        std::vector<std::string> squad);
// The player as the fight began: a profile that holds only what was frozen.
std::shared_ptr<const PlayerProfile> PlayerOf(const FrozenFight& fight, const std::string& playerId);

void SaveFrozenFight(Transaction& store, const char* table, const std::string& playerId, const FrozenFight& fight);
// The fight frozen with that ticket; nothing for another ticket's, or for a ticket issued before fights were frozen.
std::optional<FrozenFight> LoadFrozenFight(Transaction& store, const char* table, const std::string& playerId,
                                           const std::string& ticket);

}  // namespace qv::service
