// The contract of the guild backends. Every operation acts for the current player; the backend keeps the profile's
// guild id and contribution in line with what it reports, and saves the profile itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "economy/durable_pending_economy.h"
#include "engine/async/task.h"
#include "guild/rules/guild_records.h"

namespace qv {

class IGuildBackend {
public:
    virtual ~IGuildBackend() = default;

    // Without the player's own guild.
    virtual Task<std::vector<GuildPtr>> ListPublicGuildsAsync() = 0;
    virtual Task<GuildPtr> GetCurrentGuildAsync() = 0;
    virtual Task<GuildPtr> GetGuildAsync(std::string guildId) = 0;
    virtual Task<GuildOpResult> CreateGuildAsync(GuildCreatePayload payload) = 0;
    // For an invite-only guild this files an application and answers NotAuthorized.
    virtual Task<GuildOpResult> JoinOrApplyAsync(std::string guildId) = 0;
    virtual Task<GuildOpResult> LeaveCurrentGuildAsync() = 0;
    virtual Task<GuildOpResult> KickMemberAsync(std::string targetPlayerId) = 0;
    virtual Task<GuildOpResult> SetInactivityPolicyAsync(int days) = 0;
    virtual Task<GuildOpResult> DonateGoldAsync(int amount) = 0;
    virtual Task<GuildOpResult> AwardGuildXpAsync(int64_t amount, std::string source, std::string actor,
                                                  std::string message) = 0;
    virtual Task<GuildOpResult> SetAnnouncementAsync(std::string text) = 0;
    // A power below 1 leaves the recorded one.
    virtual Task<GuildOpResult> SyncMyPresenceAsync(int64_t power) = 0;
    // Nudges the server's sweep of idle guilds and leaders; the offline backend needs no nudge.
    virtual Task<> PulseLifecycleMaintenanceAsync() { return CompletedTask(); }
    virtual Task<GuildOpResult> PushActivityAsync(GuildActivityKind kind, std::string actor, std::string message) = 0;
    // A leader or an officer takes an applicant in or turns the application down. Only the server keeps applications
    // of other players.
    virtual Task<GuildOpResult> ReviewApplicationAsync(std::string applicantPlayerId, bool approve) {
        return FromResult(GuildOpResult::Fail(GuildErrorCode::NotAuthorized, "Applications need the game server."));
    }

    // Whether every operation is complete on return.
    virtual bool IsOffline() const { return false; }
    // A creation that was sent but never confirmed.
    virtual std::optional<GuildCreatePayload> TryGetPendingGuildCreation() { return std::nullopt; }
    // Replays a journalled creation or donation and records its outcome in the economy journal; true when the entry
    // no longer blocks. A backend that journals nothing answers no task at all.
    virtual Task<bool> RecoverPendingEconomyAsync(DurablePendingEconomy::Entry entry) { return {}; }
};

}  // namespace qv
