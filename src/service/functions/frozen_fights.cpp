/*
 * Builds, stores and reads back the record of a fight as it stood at its start. The ticket inside
 * the record ties the row to one approval.
 */
#include "service/functions/frozen_fights.h"

#include "core/profile/player_profile.h"
#include "service/store/store.h"

namespace qv::service {

FrozenFight FreezeFight(const PlayerProfile& profile, std::string ticket, std::string fightSeed,
                        std::vector<std::string> squad) {
    // The squad is read here before it is moved into the record below. The raid fields keep their
    // defaults.
    FrozenFight fight{FightPlayerOf(profile, squad)};
    fight.ticket = std::move(ticket);
    fight.fightSeed = std::move(fightSeed);
    fight.squad = std::move(squad);
    return fight;
}

std::shared_ptr<const PlayerProfile> PlayerOf(const FrozenFight& fight, const std::string& playerId) {
    return ProfileOf(fight, playerId);
}

void SaveFrozenFight(Transaction& store, const char* table, const std::string& playerId, const FrozenFight& fight) {
    store.SaveRow(table, {playerId, ToJsonText(fight)});
}

std::optional<FrozenFight> LoadFrozenFight(Transaction& store, const char* table, const std::string& playerId,
                                           const std::string& ticket) {
    const std::optional<std::string> row = store.FindRow(table, playerId);
    std::optional<FrozenFight> fight = row ? FromJsonText<FrozenFight>(*row) : std::nullopt;
    // A missing row, unreadable text and another approval's ticket all give the same empty answer.
    if (!fight || fight->ticket != ticket) return std::nullopt;
    return fight;
}

}  // namespace qv::service
