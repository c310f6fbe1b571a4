/*
 * Looks up the player's guild once and returns two functions that hold its percentages by value,
 * so they stay usable after the guild record is gone. Without a guild, or when it cannot be
 * loaded, both percentages are 0.
 */
#include "service/functions/guild_perks.h"

#include "guild/rules/guild_perk_rules.h"
#include "service/social/guilds.h"

namespace qv::service {

GuildPerkBonuses GuildPerksOf(Transaction& store, const std::string& playerId) {
    const std::optional<std::string> guildId = GuildIdOf(store, playerId);
    const std::optional<GuildRecord> guild = guildId ? LoadGuild(store, *guildId) : std::nullopt;
    const int goldPercent = guild ? guild->PerkGoldBonus() : 0;
    const int xpPercent = guild ? guild->PerkXpBonus() : 0;
    return {.gold = [goldPercent](int gold) { return GuildPerkRules::ApplyPercent(gold, goldPercent); },
            .xp = [xpPercent](int64_t xp) { return GuildPerkRules::ApplyPercent(xp, xpPercent); }};
}

}  // namespace qv::service
