/*
 * Keeps what the ladder's requests share: the check for the current account, the cached rank and
 * attempts, the attack target, the marks on unavailable targets and the clock behind the
 * deadlines. A request takes the backend, profile and player id before it waits and hands the same
 * three to IsArenaContextCurrent once the answer is in. An entry that still fits goes through
 * CacheRank, which updates the statics and the profile and then tells the listeners. The shared
 * state outlives a single profile, so a change of account needs ResetForAccountChange.
 */
#include "arena/ladder_manager.h"

#include <cmath>

#include <limits>

#include "app/game_services.h"
#include "arena/ladder_manager_state.h"
#include "backend/backend_service.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"

namespace qv {
namespace {

// Bound during static initialisation. Get() builds its instance on first use, so the order in
// which the source files initialise does not matter.
LadderManagerState& state = LadderManagerState::Get();

}  // namespace

LadderManagerState& LadderManagerState::Get() {
    static LadderManagerState instance;
    return instance;
}

int LadderManager::CurrentRank = 0;
int LadderManager::TotalPlayers = 0;
int LadderManager::CurrentDefensePower = 0;

std::shared_ptr<PlayerProfile> LadderManager::Profile() { return GameServices::Player(); }

std::shared_ptr<IBackendService> LadderManager::Backend() { return GameServices::ActiveBackend(); }

// Compares the pointers as well as the ids, so a reloaded profile or a replaced backend counts as
// a change even when the player id is the same. The backend must also be signed in as that player,
// and an empty id never passes.
bool LadderManager::IsArenaContextCurrent(const std::shared_ptr<IBackendService>& backend,
                                          const std::shared_ptr<PlayerProfile>& profile, const std::string& playerId) {
    return backend && profile && !playerId.empty() && backend == Backend() && profile == Profile() &&
           profile->playerId == playerId && backend->PlayerId() == playerId;
}

int64_t LadderManager::ArenaStateRefreshGeneration() { return state.refreshGeneration; }

void LadderManager::ResetForAccountChange() {
    // The generation keeps rising, so that an answer for the old account is known as stale.
    const int64_t generation = state.refreshGeneration + 1;
    // Drops the attack target, the unavailable marks and the record of the running fetch as well.
    // The generation is therefore saved first: restarting at 0 could let an old fetch match a new
    // number.
    state = {};
    state.refreshGeneration = generation;
    CurrentRank = TotalPlayers = CurrentDefensePower = 0;
}

// The flag alone is not enough. The id recorded with it must be that of the present profile, or
// another player's attempts would pass as known.
bool LadderManager::HasAuthoritativeArenaState() {
    const std::shared_ptr<PlayerProfile> profile = Profile();
    return state.authoritative && profile && state.authoritativePlayerId == profile->playerId;
}

// The caller must already have checked that the entry belongs to the present account, because it
// is written straight into the current profile. A null entry changes nothing and raises no event.
void LadderManager::CacheRank(const std::shared_ptr<LadderEntry>& entry) {
    if (!entry) return;
    CurrentRank = entry->rank;
    CurrentDefensePower = std::max(0, entry->teamPower);
    if (const std::shared_ptr<PlayerProfile> profile = Profile()) {
        // An unranked entry leaves the ranks alone: it must never wipe the best rank.
        if (entry->rank >= 1) {
            profile->ladderRank = entry->rank;
            // A stored best of 0 or less means none yet. With a best of 12, rank 9 replaces it and
            // rank 15 does not.
            if (profile->ladderBestRank <= 0 || entry->rank < profile->ladderBestRank) {
                profile->ladderBestRank = entry->rank;
            }
        }
        // Without a positive state version the entry brings only rank and power, so the attempts,
        // refills and team in the profile stay as they were.
        if (entry->arenaStateVersion > 0) {
            state.authoritative = true;
            state.authoritativePlayerId = profile->playerId;
            profile->pvpMaxDailyAttacks = entry->maxDailyAttempts < 1 ? 5 : entry->maxDailyAttempts;
            // Needs the maximum from the line above. If the server sends a maximum of 0 and 7
            // remaining, the maximum becomes 5 and the attempts are cut to 5.
            profile->pvpDailyAttacks = Clamp(entry->attemptsRemaining, 0, profile->pvpMaxDailyAttacks);
            // A negative count leaves the stored one untouched, unlike the fields below, which
            // turn negatives into 0.
            if (entry->arenaRefillsToday >= 0) profile->arenaRefillsToday = entry->arenaRefillsToday;
            profile->arenaRefillsMaxPerDay = std::max(0, entry->arenaRefillsMaxPerDay);
            profile->arenaRefillCost = std::max(0, entry->arenaRefillCost);
            profile->arenaRefillAttemptsGranted = std::max(0, entry->arenaRefillAttemptsGranted);
            profile->pvpWins = std::max(0, entry->wins);
            profile->pvpLosses = std::max(0, entry->losses);
            profile->pvpDefenseTeam = entry->defenseHeroIds;
        }
    }
    NotifyArenaStateChanged();
}

Event<>& LadderManager::ArenaStateChanged() {
    static Event<> event;
    return event;
}

void LadderManager::NotifyArenaStateChanged() {
    ArenaStateChanged().RaiseReporting(
        [](const std::exception& fault) { Log::Warning("[Arena] State listener failed: {}", fault.what()); });
}

std::shared_ptr<LadderEntry> LadderManager::AttackTarget() { return state.attackTarget; }

void LadderManager::SetAttackTarget(std::shared_ptr<LadderEntry> target) { state.attackTarget = std::move(target); }

void LadderManager::ClearAttackTarget() { state.attackTarget.reset(); }

std::string LadderManager::TemporarilyUnavailableTargetKey(const std::string& ownerPlayerId,
                                                           const std::string& targetPlayerId) {
    if (ownerPlayerId.empty() || targetPlayerId.empty()) return "";
    // The separator keeps pairs apart: "ab" with "c" and "a" with "bc" would otherwise give the
    // same key.
    return Trim(ownerPlayerId) + '\x1f' + Trim(targetPlayerId);
}

void LadderManager::MarkAttackTargetTemporarilyUnavailable(const std::string& ownerPlayerId,
                                                           const std::string& targetPlayerId) {
    const std::string key = TemporarilyUnavailableTargetKey(ownerPlayerId, targetPlayerId);
    if (!key.empty()) state.unavailableUntil[key] = MonotonicDeadlineAfterSeconds(TemporarilyUnavailableTargetSeconds);
}

bool LadderManager::IsAttackTargetTemporarilyUnavailable(const std::string& targetPlayerId) {
    const std::shared_ptr<PlayerProfile> profile = Profile();
    const std::string key = TemporarilyUnavailableTargetKey(profile ? profile->playerId : "", targetPlayerId);
    const auto found = state.unavailableUntil.find(key);
    if (key.empty() || found == state.unavailableUntil.end()) return false;
    if (MonotonicNow() < found->second) return true;
    // Expired marks are removed here, when the target is next asked about. At the exact deadline
    // the target is already available again.
    state.unavailableUntil.erase(found);
    return false;
}

// Virtual real time in microseconds, from 1 so that 0 can mean "never".
int64_t LadderManager::MonotonicNow() { return static_cast<int64_t>(Time::RealtimePrecise() * kTicksPerSecond) + 1; }

int64_t LadderManager::MonotonicDeadlineAfterSeconds(double seconds) {
    // Rounds up, so a wait is never shorter than asked; a negative wait counts as 0.
    return MonotonicNow() + static_cast<int64_t>(std::ceil(std::max(0.0, seconds) * kTicksPerSecond));
}

double LadderManager::MonotonicElapsedSeconds(int64_t start) {
    const int64_t now = MonotonicNow();
    // A start of 0, or one in the future, gives the largest double, so such a state is older than
    // any limit and gets fetched again.
    if (start <= 0 || start > now) return std::numeric_limits<double>::max();
    return static_cast<double>(now - start) / kTicksPerSecond;
}

}  // namespace qv
