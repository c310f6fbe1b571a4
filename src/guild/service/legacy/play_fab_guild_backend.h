// A guild backend on a backend service's own primitives instead of guild functions: a guild is a service group, which
// holds its membership, roles and applications, and the guild records are computed on the device and published to a
// shared registry and a public directory. No service function checks those writes, which is why the game installs the
// server's guild backend instead; this one is kept for its tests.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/task.h"
#include "guild/service/guild_backend.h"
#include "guild/service/legacy/play_fab_exception.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::legacy {

class PlayFabGuildBackend final : public IGuildBackend {
public:
    static constexpr const char* REGISTRY_ID = "guild_registry_v1";
    static constexpr int REGISTRY_TTL_SEC = 10;
    static constexpr const char* DIRECTORY_STATISTIC = "GuildDirectoryV2";
    static constexpr const char* DIRECTORY_DATA_KEY = "GuildDirectoryRecordV2";
    static constexpr int DIRECTORY_PAGE_SIZE = 100;
    static constexpr int DIRECTORY_MAX_PUBLISHERS = 500;
    static constexpr int DIRECTORY_FETCH_BATCH = 12;
    static constexpr const char* SELF_SNAPSHOT_PREFIX = "guild_self_v1_";

    explicit PlayFabGuildBackend(std::shared_ptr<PlayFabGroupClient> client);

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

    // The registry, the directory and the device's copy of the player's guild.
    Task<> EnsureRegistryFetchedAsync(bool force);
    Task<> UpsertRegistryAsync(GuildPtr rec);
    Task<> RemoveFromRegistryAsync(std::string guildId);
    Task<> RemovePublicDirectoryRecordAsync();
    static void SaveSelfSnapshot(const GuildPtr& rec);
    static GuildPtr LoadSelfSnapshot(const std::string& guildId);
    static void ClearSelfSnapshot(const std::string& guildId);
    static void SaveProfile();
    static std::string GetPlayerName(const PlayerProfile* profile);

    static GuildPtr CreateDirectorySnapshot(const GuildRecord& rec);
    static void MergeDirectoryRecord(std::map<std::string, GuildPtr>& target, const GuildPtr& incoming);
    static bool IsNewerDirectoryRecord(const GuildRecord& candidate, const GuildRecord& existing);
    static double MonotonicRegistryAgeSeconds(int64_t stamp);

    // Roster pieces.
    static int RolePriorityFromPlayFab(const GroupRole& role);
    static std::string PlayerIdFromLineage(const std::optional<GroupEntity>& entity);
    static std::string ShortMemberName(const std::string& id);

private:
    template <class Request, class Response>
    Task<Response> CallAsync(const PlayFabApi<Request, Response>& api, Request request);
    Task<bool> EnsureEntityTokenAsync();
    std::optional<EntityKey> GetMyEntity() const;

    Task<bool> TryUpdateRegistryAsync(std::map<std::string, std::string> data);
    Task<std::vector<GuildPtr>> FetchPublicDirectoryAsync();
    // The publishers in the index's order, with the heartbeat that the index shows for each.
    struct DirectoryIndex {
        std::vector<std::string> publisherIds;
        std::map<std::string, int> heartbeats;
    };
    Task<DirectoryIndex> ReadDirectoryIndexAsync();
    Task<GuildPtr> FetchPublicDirectoryRecordAsync(std::string publisherId);
    Task<bool> PublishPublicDirectoryRecordAsync(GuildPtr rec);
    Task<bool> UpdateDirectoryHeartbeatAsync();

    Task<std::optional<std::string>> FindMyGroupIdAsync();
    Task<GuildPtr> ReconstructFromGroupAsync(std::shared_ptr<PlayerProfile> profile);
    Task<bool> MembershipIsGoneAsync(std::string guildId);
    Task<> SyncGroupRosterAsync(GuildPtr rec, std::shared_ptr<PlayerProfile> profile);
    Task<std::string> DisplayNameForPlayerIdAsync(std::string playerId);
    Task<> AutoAcceptOpenApplicationsAsync(GuildPtr rec);
    Task<GuildPtr> AdoptGuildAsync(GuildPtr rec, std::shared_ptr<PlayerProfile> profile);
    void AcceptApplicationsIfLeader(const GuildPtr& rec, const PlayerProfile& profile);

    Task<bool> TryCloudScriptAutoAcceptAsync(std::string guildId);
    Task<bool> IsMemberOfGroupAsync(std::string guildId);
    Task<GuildOpResult> JoinOnDevice(GuildPtr rec, std::shared_ptr<PlayerProfile> profile);
    Task<> PublishLeaveAsync(GuildPtr rec, std::string guildId);

    GuildPtr CachedOwnGuild(const PlayerProfile& profile) const;
    GuildOpResult Publish(const GuildPtr& rec);

    std::shared_ptr<PlayFabGroupClient> _client;
    std::map<std::string, GuildPtr> _registryCache;
    int64_t _lastRegistryFetchTimestamp = 0;
    bool _confirmedRegistryMember = false;
    bool _sharedRegistryWriteUnavailable = false;
    int _lastDirectoryHeartbeatValue = 0;
    std::map<std::string, int> _directoryPublisherHeartbeats;
    std::map<std::string, GuildPtr> _directoryPublisherRecords;
    bool _recoveryAttempted = false;
};

// Whether the player leads the guild, by player id: the record's leader, else the roster's.
bool LeadsGuild(const GuildRecord& guild, const PlayerProfile& profile);

template <class Request, class Response>
Task<Response> PlayFabGuildBackend::CallAsync(const PlayFabApi<Request, Response>& api, Request request) {
    const CompletionSource<Response> done;
    api(
        request, [done](Response response) { done.TrySetResult(std::move(response)); },
        [done](const PlayFabError& error) { done.TrySetException(PlayFabException(error)); });
    return done.GetTask();
}

}  // namespace qv::legacy
