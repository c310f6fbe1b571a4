#include "service/functions/profile_cache.h"

#include "base/record.h"

namespace qv::service {

namespace {

// A profile kept is its text and one parsed copy: enough for the players of one busy service.
constexpr size_t kSharedCapacity = 4096;

}  // namespace

ProfileCache& ProfileCache::Shared() {
    static ProfileCache cache(kSharedCapacity);
    return cache;
}

std::optional<PlayerProfile> ProfileCache::Find(const std::string& playerId, const std::string& recordJson) const {
    std::shared_ptr<const Entry> entry;
    {
        std::lock_guard lock(_mutex);
        const auto found = _entries.find(playerId);
        if (found != _entries.end()) entry = found->second;
    }
    if (!entry || entry->recordJson != recordJson) return std::nullopt;
    return entry->profile;  // copied outside the lock
}

void ProfileCache::Keep(const std::string& playerId, std::string recordJson, const PlayerProfile& profile) {
    auto entry = std::make_shared<Entry>();
    entry->recordJson = std::move(recordJson);
    // Only what the text holds: fields that are never stored keep their defaults, as after reading it.
    CopySharedFields(profile, entry->profile);
    std::lock_guard lock(_mutex);
    if (_entries.size() >= _capacity && !_entries.contains(playerId)) _entries.erase(_entries.begin());
    _entries[playerId] = std::move(entry);
}

}  // namespace qv::service
