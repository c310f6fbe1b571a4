/*
 * Keeps the whole list of guilds as one JSON text in the preferences and tells which member entry
 * is the local player. Load builds a separate copy, so changes made to it last only after Save.
 * The player helpers match by id where there is one and otherwise by name, and the membership
 * setters write the profile but leave the guild's roster alone.
 */
#include "guild/service/offline/local_guild_pool.h"

#include "app/game_services.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "platform/prefs.h"

namespace qv {

LocalGuildPool LocalGuildPool::Load() {
    const std::string text = Prefs::GetString(PREFS_KEY);
    if (text.empty()) return {};
    std::string error;
    if (auto pool = FromJsonText<LocalGuildPool>(text, &error)) return std::move(*pool);
    Log::Warning("[LocalGuildBackend] The guild pool is unreadable ({}); kept as '{}'", error,
                 Prefs::SetAside(PREFS_KEY));
    Prefs::Save();
    return {};
}

void LocalGuildPool::Save() const {
    Prefs::SetString(PREFS_KEY, ToJsonText(*this));
    Prefs::Save();
}

GuildPtr LocalGuildPool::Find(std::string_view guildId) const {
    // A player without a guild has an empty id, which must not match an entry stored with an empty
    // one.
    if (guildId.empty()) return nullptr;
    const GuildPtr* found = FindIf(list, [&](const GuildPtr& guild) { return guild->id == guildId; });
    return found ? *found : nullptr;
}

namespace LocalGuildPlayer {

std::string GetPlayerName(const PlayerProfile& profile) { return OrElse(profile.displayName, "You"); }

bool IsLocalMember(const GuildMember& member, const PlayerProfile& profile, Case nameCase) {
    // Once an entry has an id, the name no longer counts, so a namesake with another id is not the
    // player.
    if (!member.playerId.empty()) return member.playerId == profile.playerId;
    const std::string name = GetPlayerName(profile);
    return nameCase == Case::Ignore ? EqualsIgnoreCase(member.name, name) : member.name == name;
}

GuildMember* FindLocalMember(GuildRecord& guild, const PlayerProfile& profile, Case nameCase) {
    return FindIf(guild.members, [&](const GuildMember& member) { return IsLocalMember(member, profile, nameCase); });
}

bool IsLocalLeader(const GuildRecord& guild, const PlayerProfile& profile) {
    // With either id missing the names decide, ignoring case.
    if (!guild.leaderPlayerId.empty() && !profile.playerId.empty()) return guild.leaderPlayerId == profile.playerId;
    return EqualsIgnoreCase(guild.leaderName, GetPlayerName(profile));
}

void SetLocalMembership(PlayerProfile& profile, std::string guildId) {
    profile.playerGuildId = std::move(guildId);
    profile.playerGuildContribution = 0;
    GameServices::SavePlayer();
}

void ClearLocalMembership(PlayerProfile& profile) { SetLocalMembership(profile, ""); }

}  // namespace LocalGuildPlayer
}  // namespace qv
