// The player's own ladder entry and the ladder's pages.
#include "app/game_services.h"
#include "arena/ladder_manager.h"
#include "arena/ladder_manager_state.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"

namespace qv {
namespace {

LadderManagerState& state = LadderManagerState::Get();

LadderPage FailedPage(const char* message) { return {.success = false, .errorMessage = message}; }

}  // namespace

// A call joins the running request only when backend, profile and player id all match; otherwise
// it starts its own. A forced call always starts a new one, which overtakes the older request.
Task<std::shared_ptr<LadderEntry>> LadderManager::FetchMyArenaEntry(bool force) {
    std::shared_ptr<IBackendService> backend = Backend();
    std::shared_ptr<PlayerProfile> profile = Profile();
    std::string playerId = profile ? profile->playerId : "";
    if (!IsArenaContextCurrent(backend, profile, playerId)) return FromResult(std::shared_ptr<LadderEntry>());
    const bool sameAccount =
        state.refreshBackend == backend && state.refreshProfile == profile && state.refreshPlayerId == playerId;
    if (!force && state.refreshTask.IsRunning() && sameAccount) return state.refreshTask;

    state.refreshBackend = backend;
    state.refreshProfile = profile;
    state.refreshPlayerId = playerId;
    // Raised before the fetch starts, because the fetch compares its own number with this one when
    // the answer arrives.
    const int64_t generation = ++state.refreshGeneration;
    // The three are moved only now, after the state has taken its copies. The fetch owns its
    // arguments, so they last through the wait.
    state.refreshTask = RunOwnEntryFetch(std::move(backend), std::move(profile), std::move(playerId), generation);
    return state.refreshTask;
}

// Gives null when the request throws, has no entry or is out of date. In those cases the cached
// rank and state stay as they were, so a lost connection does not wipe them.
Task<std::shared_ptr<LadderEntry>> LadderManager::RunOwnEntryFetch(std::shared_ptr<IBackendService> backend,
                                                                   std::shared_ptr<PlayerProfile> profile,
                                                                   std::string playerId, int64_t generation) {
    std::shared_ptr<LadderEntry> entry;
    try {
        entry = co_await backend->GetMyLadderEntry();
    } catch (const std::exception& fault) {
        Log::Warning("[Arena] Could not refresh authoritative state: {}", fault.what());
        co_return nullptr;
    }
    if (!entry) co_return nullptr;
    // A newer fetch or another account owns the cache now.
    if (generation != state.refreshGeneration || !IsArenaContextCurrent(backend, profile, playerId)) co_return nullptr;
    CacheRank(entry);
    // Counted from the arrival of the answer, not from the request. A failed fetch does not move
    // it, so the next unforced refresh tries again.
    state.lastRefreshTicks = MonotonicNow();
    co_return entry;
}

Task<bool> LadderManager::RefreshArenaState(bool force) {
    // Both tests are needed: a recent fetch may have brought no authoritative state, and an
    // authoritative state may be old. At exactly 15 seconds it is fetched again.
    if (!force && HasAuthoritativeArenaState() &&
        MonotonicElapsedSeconds(state.lastRefreshTicks) < kFreshStateSeconds) {
        co_return true;
    }
    const std::shared_ptr<LadderEntry> entry = co_await FetchMyArenaEntry(force);
    if (!entry) co_return false;
    // An entry without a state version does not make the state authoritative. Offline play accepts
    // it all the same; online the answer is true only if the present account has authoritative
    // state.
    co_return GameServices::IsOffline() || HasAuthoritativeArenaState();
}

// A missing or changed account comes back as a failed page with a message, so callers need to test
// success before they read the entries. An exception from the backend is not turned into such a
// page.
Task<LadderPage> LadderManager::GetPage(int startRank, int count) {
    const std::shared_ptr<IBackendService> backend = Backend();
    const std::shared_ptr<PlayerProfile> profile = Profile();
    const std::string playerId = profile ? profile->playerId : "";
    if (!IsArenaContextCurrent(backend, profile, playerId)) co_return FailedPage("No active Arena account");
    LadderPage page = co_await backend->GetLadderPage(startRank, count);
    if (!IsArenaContextCurrent(backend, profile, playerId)) co_return FailedPage("Arena account changed while loading");
    if (page.success) {
        TotalPlayers = page.totalPlayers;
        // The page's own entry refreshes the rank as well, but not lastRefreshTicks, so the 15
        // seconds still run from the last own-entry fetch.
        if (page.youEntry) CacheRank(page.youEntry);
    }
    co_return page;
}

}  // namespace qv
