// The gold and player XP bonuses of the guild the service counts the player in, applied by the device's own rule.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qv::service {

class Transaction;

struct GuildPerkBonuses {
    std::function<int(int)> gold;
    std::function<int64_t(int64_t)> xp;
};

// Outside a guild, the bonuses add nothing.
GuildPerkBonuses GuildPerksOf(Transaction& store, const std::string& playerId);

}  // namespace qv::service
