// The guilds of the offline game as they are stored on the device, and the player's place in them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "guild/rules/guild_records.h"

namespace qv {

struct PlayerProfile;

struct LocalGuildPool {
    static constexpr std::string_view PREFS_KEY = "guild_pool_v2";

    std::vector<GuildPtr> list;
    QV_RECORD(list)

    // A stored pool that cannot be read is set aside under another key, and counts as empty.
    static LocalGuildPool Load();
    void Save() const;
    GuildPtr Find(std::string_view guildId) const;
};

namespace LocalGuildPlayer {

std::string GetPlayerName(const PlayerProfile& profile);
// An entry without a player id goes by its name.
bool IsLocalMember(const GuildMember& member, const PlayerProfile& profile, Case nameCase);
GuildMember* FindLocalMember(GuildRecord& guild, const PlayerProfile& profile, Case nameCase);
bool IsLocalLeader(const GuildRecord& guild, const PlayerProfile& profile);
// Both start the contribution again from nothing, and save the profile.
void SetLocalMembership(PlayerProfile& profile, std::string guildId);
void ClearLocalMembership(PlayerProfile& profile);

}  // namespace LocalGuildPlayer
}  // namespace qv
