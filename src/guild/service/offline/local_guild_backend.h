// Guilds on the device alone. They live in one pool in the preference store, shared by every account of the device;
// each operation reads it afresh and is complete on return.
#pragma once

#include "guild/service/guild_backend.h"

namespace qv {

class LocalGuildBackend : public IGuildBackend {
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
    bool IsOffline() const override { return true; }
};

}  // namespace qv
