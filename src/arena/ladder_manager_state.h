// What the ladder client keeps between calls, shared by its files and nobody else.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/async/task.h"

namespace qv {

class IBackendService;
struct LadderEntry;
struct PlayerProfile;

struct LadderManagerState {
    bool authoritative = false;
    std::string authoritativePlayerId;
    std::shared_ptr<LadderEntry> attackTarget;
    std::map<std::string, int64_t> unavailableUntil;  // by owner and target, ordinal

    // The own-entry fetch that runs or ran last, and the account it was started for.
    Task<std::shared_ptr<LadderEntry>> refreshTask;
    std::shared_ptr<IBackendService> refreshBackend;
    std::shared_ptr<PlayerProfile> refreshProfile;
    std::string refreshPlayerId;
    int64_t refreshGeneration = 0;
    int64_t lastRefreshTicks = 0;  // 0 = never

    static LadderManagerState& Get();
};

}  // namespace qv
