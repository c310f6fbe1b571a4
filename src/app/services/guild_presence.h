// Tells the guild service that the player is here, at most once in four hours for the same account and guild.
#pragma once

#include <optional>

#include "app/game_services.h"
#include "base/date_time.h"

namespace qv {

class IGuildBackend;

class GuildPresence : public Singleton<GuildPresence> {
public:
    static constexpr TimeSpan GuildPresenceConfirmationFreshnessWindow = TimeSpan::FromHours(4);

    void StartGuildLoginPresenceHeartbeat();
    void Reset();

private:
    struct Heartbeat {
        AccountFence account;
        std::shared_ptr<IGuildBackend> guildBackend;
        std::string guildId;

        bool GuildPresenceAccountOwnerIsCurrent() const;
        bool GuildPresenceOwnerIsCurrent() const;
    };
    struct Confirmation {
        Heartbeat heartbeat;
        DateTime at;

        bool GuildPresenceConfirmationIsFresh() const;
    };

    Task<> SyncGuildPresenceAfterLoginAsync(Heartbeat heartbeat);
    void Confirm(const Heartbeat& heartbeat, bool isMember);
    Routine RefreshGuildPresenceWhenStale();

    Task<> _guildLoginPresenceTask;
    Heartbeat _running;
    std::optional<Confirmation> _confirmed;
    RoutineHandle _guildLoginPresenceRefreshTask;
};

}  // namespace qv
