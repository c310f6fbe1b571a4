// The profiles that this service read or wrote last, each beside the exact text that it was read from or written as,
// so that a profile whose stored text has not changed is copied instead of parsed again. An entry is taken only for
// its own text: a stored text that differs (another service wrote it, or the entry was dropped) is parsed as before,
// so an entry can be missing but never wrong.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/profile/player_profile.h"

namespace qv::service {

class ProfileCache {
public:
    struct Entry {
        std::string recordJson;
        PlayerProfile profile;  // as reading `recordJson` makes it
    };

    explicit ProfileCache(size_t capacity) : _capacity(capacity) {}
    // The one that the service's functions share.
    static ProfileCache& Shared();

    // A copy of the player's profile as read from exactly this text, or nothing.
    std::optional<PlayerProfile> Find(const std::string& playerId, const std::string& recordJson) const;
    // Keeps the stored fields of `profile`, which `recordJson` was written from or read as.
    void Keep(const std::string& playerId, std::string recordJson, const PlayerProfile& profile);

private:
    size_t _capacity;
    mutable std::mutex _mutex;
    std::unordered_map<std::string, std::shared_ptr<const Entry>> _entries;
};

}  // namespace qv::service
