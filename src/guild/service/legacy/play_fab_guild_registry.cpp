// The direct backend's storage: the registry of guild records merged from the legacy shared group (one full record
// per guild) and the public directory (one row per publishing player, indexed by a statistic whose value is the row's
// heartbeat), and the service calls that everything else goes through.
#include <algorithm>
#include <limits>

#include "base/clock.h"
#include "base/log.h"
#include "base/time.h"
#include "guild/service/legacy/play_fab_guild_backend.h"

namespace qv::legacy {
namespace {

constexpr double kTicksPerSecond = 10'000'000;

// Ticks since the game started, from 1, so that a stamp is never the "never" of 0.
int64_t MonotonicNow() { return static_cast<int64_t>(Time::RealtimePrecise() * kTicksPerSecond) + 1; }

}  // namespace

PlayFabGuildBackend::PlayFabGuildBackend(std::shared_ptr<PlayFabGroupClient> client) : _client(std::move(client)) {}

// A refused refresh is logged and comes back as false, so callers can test the result instead of
// catching PlayFabException.
Task<bool> PlayFabGuildBackend::EnsureEntityTokenAsync() {
    try {
        co_await CallAsync(_client->getEntityToken, NoAnswer{});
        co_return true;
    } catch (const PlayFabException& fault) {
        Log::Warning("[PlayFabGuildBackend] GetEntityToken refresh failed: {}", fault.Error.report);
        co_return false;
    }
}

std::optional<EntityKey> PlayFabGuildBackend::GetMyEntity() const {
    const auto context = _client->authenticationContext();
    if (!context) return std::nullopt;
    return EntityKey{context->entityId, context->entityType};
}

double PlayFabGuildBackend::MonotonicRegistryAgeSeconds(int64_t stamp) {
    const int64_t now = MonotonicNow();
    // An unset stamp, or one ahead of the clock, yields the largest double, which is above the TTL
    // and so leads to a fetch. Otherwise a stamp of 10,000,001 read at 40,000,001 gives 3.0
    // seconds.
    if (stamp <= 0 || now < stamp) return std::numeric_limits<double>::max();
    return static_cast<double>(now - stamp) / kTicksPerSecond;
}

// Builds the new registry in a local map and moves it into the cache at the end, so code that runs
// while this waits still reads the previous registry. The force flag skips the age test only.
Task<> PlayFabGuildBackend::EnsureRegistryFetchedAsync(bool force) {
    if (!force && MonotonicRegistryAgeSeconds(_lastRegistryFetchTimestamp) < REGISTRY_TTL_SEC) co_return;
    std::map<std::string, GuildPtr> merged;
    try {
        const auto legacy = co_await CallAsync(_client->getSharedGroupData, SharedGroupRequest{REGISTRY_ID});
        for (const auto& [key, value] : legacy.value_or(std::map<std::string, std::string>{})) {
            std::string error;
            const auto record = FromJsonText<GuildRecord>(value, &error);
            if (!record) {
                Log::Warning("[PlayFabGuildBackend] Failed to parse legacy registry entry {}: {}", key, error);
                continue;
            }
            MergeDirectoryRecord(merged, std::make_shared<GuildRecord>(*record));
        }
    } catch (const PlayFabException& fault) {
        Log::Info("[PlayFabGuildBackend] Legacy guild registry unavailable: {}", fault.what());
    }
    // The directory is merged second because a tie in date goes to the later arrival. A directory
    // row without a readable date does not displace a legacy record of the same guild.
    for (const GuildPtr& row : co_await FetchPublicDirectoryAsync()) MergeDirectoryRecord(merged, row);
    _registryCache = std::move(merged);
    _lastRegistryFetchTimestamp = MonotonicNow();
    Log::Info("[PlayFabGuildBackend] Guild directory refreshed: {} guilds", _registryCache.size());
}

Task<PlayFabGuildBackend::DirectoryIndex> PlayFabGuildBackend::ReadDirectoryIndexAsync() {
    DirectoryIndex index;
    std::vector<std::string>& publisherIds = index.publisherIds;
    std::map<std::string, int>& heartbeats = index.heartbeats;
    try {
        for (int start = 0; start < DIRECTORY_MAX_PUBLISHERS; start += DIRECTORY_PAGE_SIZE) {
            const auto page = co_await CallAsync(_client->getLeaderboard,
                                                 LeaderboardRequest{DIRECTORY_STATISTIC, start, DIRECTORY_PAGE_SIZE});
            if (!page || page->empty()) break;
            for (const auto& entry : *page) {
                // Positions can shift between two page requests, so the same player may turn up
                // twice; the first value read is kept and the id is listed once.
                if (!entry || entry->playFabId.empty() || heartbeats.contains(entry->playFabId)) continue;
                publisherIds.push_back(entry->playFabId);
                heartbeats[entry->playFabId] = entry->statValue;
            }
            if (static_cast<int>(page->size()) < DIRECTORY_PAGE_SIZE) break;
        }
    } catch (const PlayFabException& fault) {
        // Pages read before the fault are kept, and the partial index is returned.
        Log::Warning("[PlayFabGuildBackend] Guild directory index failed: {}", fault.what());
    }
    co_return index;
}

// Reads rows incrementally: a publisher's row is requested only when its heartbeat is new or
// differs from the one remembered at its last read, and otherwise comes from
// _directoryPublisherRecords.
Task<std::vector<GuildPtr>> PlayFabGuildBackend::FetchPublicDirectoryAsync() {
    DirectoryIndex index = co_await ReadDirectoryIndexAsync();
    const std::vector<std::string>& publisherIds = index.publisherIds;
    std::map<std::string, int>& currentHeartbeats = index.heartbeats;
    std::vector<std::string> changedPublishers;
    for (const std::string& id : publisherIds) {
        const auto seen = _directoryPublisherHeartbeats.find(id);
        if (seen == _directoryPublisherHeartbeats.end() || seen->second != currentHeartbeats[id]) {
            changedPublishers.push_back(id);
        }
    }
    // Reads go out in groups, and a group must finish before the next begins, which bounds the
    // number of requests in flight. With a group size of 10, 25 changed publishers would give
    // groups of 10, 10 and 5.
    for (size_t first = 0; first < changedPublishers.size(); first += DIRECTORY_FETCH_BATCH) {
        const size_t end = std::min(changedPublishers.size(), first + DIRECTORY_FETCH_BATCH);
        std::vector<Task<GuildPtr>> reads;
        for (size_t i = first; i < end; ++i) reads.push_back(FetchPublicDirectoryRecordAsync(changedPublishers[i]));
        co_await WhenAll(std::vector<TaskBase>(reads.begin(), reads.end()));
        for (size_t i = first; i < end; ++i) {
            const std::string& id = changedPublishers[i];
            // Remembered even when no row came back, so a publisher who has none is not asked
            // again until the heartbeat changes.
            _directoryPublisherHeartbeats[id] = currentHeartbeats[id];
            if (const GuildPtr row = reads[i - first].Result()) {
                _directoryPublisherRecords[id] = row;
            } else {
                _directoryPublisherRecords.erase(id);
            }
        }
    }
    std::vector<GuildPtr> rows;
    // Going through the current index, not the cache, leaves out publishers who are no longer
    // listed and keeps the index order.
    for (const std::string& id : publisherIds) {
        const auto cached = _directoryPublisherRecords.find(id);
        if (cached != _directoryPublisherRecords.end() && cached->second) rows.push_back(cached->second);
    }
    co_return rows;
}

// Gives null for a row that is absent, empty, unreadable or refused by the service, so one bad row
// does not break the batch awaited in FetchPublicDirectoryAsync.
Task<GuildPtr> PlayFabGuildBackend::FetchPublicDirectoryRecordAsync(std::string publisherId) {
    try {
        const auto data = co_await CallAsync(_client->getUserData, UserDataRequest{publisherId, {DIRECTORY_DATA_KEY}});
        // The default iterator only fills the branch without data; the test on the next line
        // checks data first and so never compares it.
        const auto value = data ? data->find(DIRECTORY_DATA_KEY) : std::map<std::string, std::string>::const_iterator{};
        if (!data || value == data->end() || value->second.empty()) co_return nullptr;
        std::string error;
        auto record = FromJsonText<GuildRecord>(value->second, &error);
        if (!record) throw std::runtime_error(error);
        if (record->directoryPublisherId.empty()) record->directoryPublisherId = publisherId;
        co_return std::make_shared<GuildRecord>(std::move(*record));
    } catch (const PlayFabException& fault) {
        Log::Warning("[PlayFabGuildBackend] Guild directory row {} failed: {}", publisherId, fault.what());
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFabGuildBackend] Guild directory row {} was invalid: {}", publisherId, fault.what());
    }
    co_return nullptr;
}

// A candidate without a readable date loses, a dated one beats an undated record, and between two
// dates the later or equal candidate wins.
bool PlayFabGuildBackend::IsNewerDirectoryRecord(const GuildRecord& candidate, const GuildRecord& existing) {
    const auto incoming = DateTime::Parse(candidate.directoryUpdatedUtc);
    if (!incoming) return false;
    const auto stored = DateTime::Parse(existing.directoryUpdatedUtc);
    return !stored || *incoming >= *stored;
}

void PlayFabGuildBackend::MergeDirectoryRecord(std::map<std::string, GuildPtr>& target, const GuildPtr& incoming) {
    if (!incoming || incoming->id.empty()) return;
    const auto stored = target.find(incoming->id);
    if (stored == target.end() || IsNewerDirectoryRecord(*incoming, *stored->second)) target[incoming->id] = incoming;
}

// Copies the listing fields into a new record, so later changes to rec do not reach the cached
// row. The roster, the applicants and the leader's player id are not copied, which is why the
// total power is taken from the full record.
GuildPtr PlayFabGuildBackend::CreateDirectorySnapshot(const GuildRecord& rec) {
    auto row = std::make_shared<GuildRecord>();
    row->id = rec.id;
    row->name = rec.name;
    row->motto = rec.motto;
    row->description = rec.description;
    row->level = rec.level;
    row->xp = rec.xp;
    row->emblemColorIdx = rec.emblemColorIdx;
    row->bannerSpriteIdx = rec.bannerSpriteIdx;
    row->privacy = rec.privacy;
    row->leaderName = rec.leaderName;
    row->memberCount = rec.memberCount;
    row->capacity = rec.capacity;
    row->weeklyContribution = rec.weeklyContribution;
    row->totalPower = rec.TotalPower();
    row->rank = rec.rank;
    row->guildCoins = rec.guildCoins;
    row->announcement = rec.announcement;
    row->isPlayerCreated = rec.isPlayerCreated;
    row->playFabGroupId = rec.playFabGroupId;
    row->directoryPublisherId = rec.directoryPublisherId;
    row->directoryUpdatedUtc = rec.directoryUpdatedUtc;
    return row;
}

// Stamps rec itself, not only the row, so the copies that UpsertRegistryAsync keeps and sends
// afterwards carry the same publisher and date. The result tells whether the row was written; a
// failed heartbeat does not change it.
Task<bool> PlayFabGuildBackend::PublishPublicDirectoryRecordAsync(GuildPtr rec) {
    const auto context = _client->authenticationContext();
    if (!context || context->playFabId.empty()) co_return false;
    rec->directoryPublisherId = context->playFabId;
    rec->directoryUpdatedUtc = Clock::UtcNow().ToIso();
    const GuildPtr row = CreateDirectorySnapshot(*rec);
    try {
        co_await CallAsync(_client->updateUserData, UserDataUpdate{{{DIRECTORY_DATA_KEY, ToJsonText(*row)}}, {}});
    } catch (const PlayFabException& fault) {
        Log::Warning("[PlayFabGuildBackend] Publishing guild directory row failed: {}", fault.what());
        co_return false;
    }
    _directoryPublisherRecords[context->playFabId] = row;
    // The row has to be stored before the heartbeat moves. Readers fetch a row when they see a new
    // heartbeat, so the reverse order could make them remember the old row under the new value.
    co_await UpdateDirectoryHeartbeatAsync();
    co_return true;
}

Task<bool> PlayFabGuildBackend::UpdateDirectoryHeartbeatAsync() {
    const auto context = _client->authenticationContext();
    if (!context || context->playFabId.empty()) co_return false;
    int value = static_cast<int>(Clock::UtcNow().UnixMilliseconds() / 1000);
    // Each published value must differ from the last, or readers would not notice the change. If
    // 1000 was sent and the clock still says 1000, 1001 goes out, then 1002.
    if (_lastDirectoryHeartbeatValue >= value) value = _lastDirectoryHeartbeatValue + 1;
    try {
        co_await CallAsync(_client->updatePlayerStatistics, StatisticUpdate{DIRECTORY_STATISTIC, value});
    } catch (const PlayFabException& fault) {
        Log::Warning("[PlayFabGuildBackend] Publishing guild directory index failed: {}", fault.what());
        co_return false;
    }
    // Recorded only once the service has accepted the value. Having the player's own heartbeat
    // here also lets the next directory fetch use the cached row without reading it back.
    _lastDirectoryHeartbeatValue = value;
    _directoryPublisherHeartbeats[context->playFabId] = value;
    co_return true;
}

Task<> PlayFabGuildBackend::RemovePublicDirectoryRecordAsync() {
    const auto context = _client->authenticationContext();
    try {
        co_await CallAsync(_client->updateUserData, UserDataUpdate{{}, {DIRECTORY_DATA_KEY}});
    } catch (const PlayFabException& fault) {
        Log::Warning("[PlayFabGuildBackend] Removing guild directory row failed: {}", fault.what());
        co_return;
    }
    if (context && !context->playFabId.empty()) _directoryPublisherRecords.erase(context->playFabId);
    // Moved on removal too: other devices then read the row again, find nothing and drop their
    // copy.
    co_await UpdateDirectoryHeartbeatAsync();
}

Task<bool> PlayFabGuildBackend::TryUpdateRegistryAsync(std::map<std::string, std::string> data) {
    try {
        co_await CallAsync(_client->updateSharedGroupData, SharedGroupUpdate{REGISTRY_ID, std::move(data), {}});
        co_return true;
    } catch (const PlayFabException&) {
        co_return false;
    }
}

// Publishes to the directory, then updates the cache, then tries the shared group. The directory's
// result is ignored and shared group failures are not reported to the caller, so neither store
// holds up the other.
Task<> PlayFabGuildBackend::UpsertRegistryAsync(GuildPtr rec) {
    if (!rec || rec->id.empty()) co_return;
    co_await PublishPublicDirectoryRecordAsync(rec);
    _registryCache[rec->id] = rec;
    if (_sharedRegistryWriteUnavailable) co_return;
    const std::map<std::string, std::string> data{{rec->id, ToJsonText(*rec)}};
    if (co_await TryUpdateRegistryAsync(data)) {
        _confirmedRegistryMember = true;
        co_return;
    }
    // An earlier write or creation succeeded, so the group exists and creating it would not help.
    // Shared writes stop from here on.
    if (_confirmedRegistryMember) {
        _sharedRegistryWriteUnavailable = true;
        co_return;
    }
    try {
        // The first failed write may mean that there is no group yet, so it is created and the
        // write is tried once more.
        co_await CallAsync(_client->createSharedGroup, SharedGroupRequest{REGISTRY_ID});
    } catch (const PlayFabException&) {
        _sharedRegistryWriteUnavailable = true;
        co_return;
    }
    _confirmedRegistryMember = true;
    if (!co_await TryUpdateRegistryAsync(data)) _sharedRegistryWriteUnavailable = true;
}

// Both removals from the service are attempts: a failure is logged, the next step still runs, and
// the guild leaves the cache either way.
Task<> PlayFabGuildBackend::RemoveFromRegistryAsync(std::string guildId) {
    co_await RemovePublicDirectoryRecordAsync();
    if (!_sharedRegistryWriteUnavailable) {
        try {
            co_await CallAsync(_client->updateSharedGroupData, SharedGroupUpdate{REGISTRY_ID, {}, {guildId}});
        } catch (const PlayFabException& fault) {
            Log::Warning("[PlayFabGuildBackend] Legacy registry removal failed: {}", fault.what());
        }
    }
    _registryCache.erase(guildId);
}

}  // namespace qv::legacy
