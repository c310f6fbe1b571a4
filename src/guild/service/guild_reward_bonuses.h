// Raises gold and player XP by the perks of the player's guild, without ever waiting for a server.
#pragma once

#include <cstdint>
#include <string_view>

#include "guild/rules/guild_records.h"

namespace qv::GuildRewardBonuses {

// Followed by the guild id: the preference under which a backend may leave a copy of the player's guild.
inline constexpr std::string_view SELF_SNAPSHOT_PREFIX = "guild_self_v1_";

int ApplyGoldBonus(int baseGold);
int64_t ApplyXpBonus(int64_t baseXp);
int GetGoldBonusPercent();
int GetXpBonusPercent();

GuildPtr GetBestKnownGuild();

}  // namespace qv::GuildRewardBonuses
