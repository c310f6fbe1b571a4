// The guild backend of the server: every guild operation is the service's, acting for the signed-in player.
#pragma once

#include "guild/service/guild_backend.h"

namespace qv {

class TrustedPlayFabGuildBackend final : public IGuildBackend {
public:
    Task<std::vector<GuildPtr>> ListPublicGuildsAsync() override;
    Task<GuildPtr> GetCurrentGuildAsync() override;
    Task<GuildPtr> GetGuildAsync(std::string guildId) override;
    Task<GuildOpResult> CreateGuildAsync(GuildCreatePayload payload) override;
    Task<GuildOpResult> JoinOrApplyAsync(std::string guildId) override;
    Task<GuildOpResult> LeaveCurrentGuildAsync() override;
    Task<GuildOpResult> KickMemberAsync(std::string targetPlayerId) override;
    Task<GuildOpResult> SetInactivityPolicyAsync(int days) override;
    Task<GuildOpResult> DonateGoldAsync(int amount) override;
    Task<GuildOpResult> AwardGuildXpAsync(int64_t amount, std::string source, std::string actor,
                                          std::string message) override;
    Task<GuildOpResult> SetAnnouncementAsync(std::string text) override;
    Task<GuildOpResult> SyncMyPresenceAsync(int64_t power) override;
    Task<GuildOpResult> PushActivityAsync(GuildActivityKind kind, std::string actor, std::string message) override;
};

}  // namespace qv
