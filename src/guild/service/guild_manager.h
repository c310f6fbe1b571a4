// How the game reaches guilds. It holds the installed backend and the player's guild as last seen, lets one join run at
// a time, and drops answers that arrive after the account has changed, which a new backend instance stands for.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/color.h"
#include "guild/service/guild_backend.h"

namespace qv::GuildManager {

// The offline backend until another is installed.
std::shared_ptr<IGuildBackend> Backend();
void SetBackend(std::shared_ptr<IGuildBackend> backend);
GuildPtr CachedCurrentGuild();

Task<std::vector<GuildPtr>> GetAvailableGuildsAsync();
Task<GuildPtr> GetCurrentGuildAsync();
Task<GuildOpResult> CreateGuildAsync(GuildCreatePayload payload);
Task<GuildOpResult> JoinGuildAsync(std::string guildId);
Task<GuildOpResult> LeaveGuildAsync();
Task<GuildOpResult> KickMemberAsync(std::string targetPlayerId);
Task<GuildOpResult> SetInactivityPolicyAsync(int days);
Task<GuildOpResult> DonateGoldAsync(int amount);
Task<GuildOpResult> AwardGuildXpAsync(int64_t amount, std::string source, std::string actor, std::string message);
Task<GuildOpResult> SetAnnouncementAsync(std::string text);
Task<GuildOpResult> SyncMyPresenceAsync(int64_t power);
Task<GuildOpResult> PushActivityAsync(GuildActivityKind kind, std::string actor, std::string message);
Task<GuildOpResult> ReviewApplicationAsync(std::string applicantPlayerId, bool approve);
std::optional<GuildCreatePayload> TryGetPendingGuildCreation();

// For a backend that answers at once. Nothing waits: an answer that is not there yet reads as none, or as false.
GuildPtr GetCurrentGuild();
std::vector<GuildPtr> GetAvailableGuilds();
bool JoinGuild(std::string guildId);
void LeaveGuild();
bool DonateGold(int amount);

Color GetEmblemColor(int index);
std::string GetEmblemFlagSpritePath(int index);

}  // namespace qv::GuildManager
