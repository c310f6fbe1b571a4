/*
 * Raises base amounts by the percentage perks of the profile's guild, looking for that guild first
 * in the manager's cache, then in the stored snapshot, and last, with an offline backend, in its
 * immediate answer.
 */
#include "guild/service/guild_reward_bonuses.h"

#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "guild/rules/guild_perk_rules.h"
#include "guild/service/guild_manager.h"
#include "platform/prefs.h"

namespace qv::GuildRewardBonuses {

int ApplyGoldBonus(int baseGold) {
    return baseGold < 1 ? baseGold : GuildPerkRules::ApplyPercent(baseGold, GetGoldBonusPercent());
}
int64_t ApplyXpBonus(int64_t baseXp) {
    return baseXp < 1 ? baseXp : GuildPerkRules::ApplyPercent(baseXp, GetXpBonusPercent());
}

int GetGoldBonusPercent() {
    const GuildPtr guild = GetBestKnownGuild();
    return guild ? guild->PerkGoldBonus() : 0;
}

int GetXpBonusPercent() {
    const GuildPtr guild = GetBestKnownGuild();
    return guild ? guild->PerkXpBonus() : 0;
}

GuildPtr GetBestKnownGuild() {
    const auto profile = GameServices::Player();
    if (!profile || profile->playerGuildId.empty()) return nullptr;
    const std::string& id = profile->playerGuildId;

    // The id must match the profile's, so a guild cached before a change of guild grants nothing.
    if (const GuildPtr cached = GuildManager::CachedCurrentGuild(); cached && cached->id == id) return cached;
    const auto snapshot = FromJsonText<GuildRecord>(Prefs::GetString(std::string(SELF_SNAPSHOT_PREFIX) + id));
    if (snapshot && snapshot->id == id) return std::make_shared<GuildRecord>(*snapshot);
    // With an online backend the search ends in null, which both percentage getters read as 0.
    return GuildManager::Backend()->IsOffline() ? GuildManager::GetCurrentGuild() : nullptr;
}

}  // namespace qv::GuildRewardBonuses
