/*
 * Counts mission events and claims rewards along two paths, chosen by whether the backend is
 * offline. Offline, the profile is reset, counted, rewarded and saved right here. Online, events
 * are merely reported, claims go into the optimistic upgrade queue, and the server's mission state
 * is copied into the profile. Online work runs under an account fence that is checked again after
 * each wait, so that an answer for one player cannot land in another's profile. A trusted state
 * also sets a clock from which the server's present time is worked out.
 */
#include "progression/mission_tracker.h"

#include <algorithm>
#include <cmath>

#include "analytics/gameplay_events.h"
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "backend/server_session.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "core/records/mission_records.h"
#include "economy/energy_manager.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/player_level_manager.h"
#include "progression/mission_database.h"
#include "progression/rules/mission_rules.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

// The server's time as its last mission state told it, and when that was on this device's steady clock.
struct TrustedMissionClock {
    AccountFence fence;
    int64_t serverUtcMs = 0;
    // Read from the device's running clock when the state was applied; the time passed since is
    // added to serverUtcMs.
    double capturedRealtime = 0;
};

// One clock for the whole process. Its initial serverUtcMs of 0 means that no server time is
// known.
TrustedMissionClock& MissionClock() {
    static TrustedMissionClock clock;
    return clock;
}

// Who a server operation runs for; it changes nothing once that player is no longer signed in.
bool IsContextCurrent(const AccountFence& context) {
    if (!context.IsCurrent() || !context.OwnsProfile() || IsBlank(context.playerId)) return false;
    // The backend pointer is used without a null test, so callers pass a fence whose backend they
    // have already tested. Offline there is no sign-in to ask about.
    return GameServices::IsOffline() || context.backend->IsAuthenticated();
}

// Takes the fence for an online operation, or nothing when the loaded profile does not belong to
// the player the backend is signed in as, for example while accounts are being switched.
std::optional<AccountFence> CaptureContext() {
    AccountFence context = AccountFence::Capture();
    if (!context.backend || !context.profile || context.profile->playerId != context.backend->PlayerId())
        return std::nullopt;
    if (!IsContextCurrent(context)) return std::nullopt;
    return context;
}

void SaveProfile() {
    if (const auto backend = GameServices::ActiveBackend()) (void)backend->SavePlayerProfile(GameServices::Player());
}

void ShowSigilToast(int gained) {
    if (gained > 0) Toast::Show("+" + std::to_string(gained) + " Orrery Sigil - 1 free Hero Shards spin", 2.8f);
}

void RequestTrustedRefresh() {
    if (GameServices* services = GameServices::Instance()) services->RequestTrustedProfileRefreshAfterProgression();
}

// Keeps the former clock when the state has no time or when the profile is not the signed-in
// player's current one.
void CaptureTrustedMissionClock(PlayerProfile& profile, const MissionStateResult& result) {
    const AccountFence fence = AccountFence::Capture();
    if (result.serverUtcMs <= 0 || fence.profile.get() != &profile || !fence.backend || IsBlank(profile.playerId) ||
        fence.backend->PlayerId() != profile.playerId)
        return;
    const DateTime serverNow = DateTime::FromUnixMilliseconds(result.serverUtcMs);
    // The time and the mission day of one answer must name the same UTC day; otherwise the time is
    // not used.
    if (serverNow.DayKey() != result.currentUtcDate) return;
    MissionClock() = {.fence = fence, .serverUtcMs = result.serverUtcMs, .capturedRealtime = Time::RealtimePrecise()};
}

// Grants an offline claim in one go and returns false, with nothing granted, when the rules name
// an obstacle.
bool LocalClaim(PlayerProfile& profile, const MissionData& mission) {
    if (!MissionRules::ClaimObstacle(profile, mission).empty()) return false;
    // Both values are read before the grant, because the sigil toast and the energy notice depend
    // on the difference it makes.
    const int sigilsBefore = profile.GetItemCount(MissionRules::kSigilKey);
    const int energyBefore = profile.energy;
    MissionRules::GrantMission(profile, mission);
    if (profile.energy != energyBefore) EnergyManager::NotifyAuthoritativeChanged();
    if (mission.type == MissionType::Achievement) {
        // Achievements give a fixed amount of XP; other missions give a fraction of the current
        // level's XP, and nothing is added when that comes to 0.
        PlayerLevelManager::AddXp(MissionRules::kAchievementClaimXp);
    } else if (const int64_t xp = PlayerLevelManager::GetCurrentLevelXpFraction(MissionRules::kDailyClaimXpFraction);
               xp > 0) {
        PlayerLevelManager::AddXp(xp);
    }
    SaveProfile();
    AudioManager::PlayLevelUp();
    // The toast is for the player on screen, so it is left out when the claim was made on another
    // profile object.
    if (GameServices::Player().get() == &profile)
        ShowSigilToast(std::max(0, profile.orrerySigilBalance - sigilsBefore));
    return true;
}

bool LocalBundleClaim(PlayerProfile& profile) {
    const MissionCatalogue& missions = MissionDatabase::Catalogue();
    // One reading of the clock serves the reset, the check and the grant, so midnight cannot fall
    // between them.
    const DateTime now = Clock::UtcNow();
    // The reset comes first so that the obstacle check sees today's missions and not progress left
    // from an earlier day.
    MissionRules::ResetDailyMissionsForDay(profile, missions, now.DayKey());
    if (!MissionRules::BundleObstacle(profile, missions, now.DayKey()).empty()) return false;
    MissionRules::GrantBundle(profile, now);
    SaveProfile();
    return true;
}

}  // namespace

void MissionTracker::OnEvent(MissionEvent event, int amount) {
    // Raised before the checks in ApplyLocalEvent, so listeners also hear None and amounts of zero
    // or less.
    Reported().Raise(event, amount);
    if (GameServices::IsOffline()) ApplyLocalEvent(event, amount);
}

void MissionTracker::ApplyLocalEvent(MissionEvent event, int amount) {
    if (event == MissionEvent::None || amount <= 0) return;
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile) return;
    const MissionCatalogue& missions = MissionDatabase::Catalogue();
    // Must come before counting: otherwise an event after midnight would be added to the previous
    // day's progress and then wiped by the reset.
    const bool reset = MissionRules::ResetDailyMissionsForDay(*profile, missions, Clock::UtcNow().DayKey());
    // CountEvent has to stay on the left of the ||. With reset first, the first event of a new day
    // would be saved as a reset but not counted.
    if (MissionRules::CountEvent(*profile, missions, event, amount) || reset) SaveProfile();
}

void MissionTracker::SyncOrrerySigilBalance(PlayerProfile& profile) { MissionRules::SyncOrrerySigilBalance(profile); }

void MissionTracker::TrackServerRewards(const MissionClaimResult& result, std::string_view source,
                                        std::string_view sourceId, std::string_view ownerPlayerId) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile) return;
    // The totals sent with the currency events come from the claim's own trusted profile when it
    // has one, else from the local profile. They are totals after the whole claim: two gold drops
    // of 10 and 20 both carry the same final gold.
    const bool trusted = result.trustedProfile && result.trustedProfile->success;
    const int64_t gold = trusted ? result.trustedProfile->gold : profile->gold;
    const int64_t gems = trusted ? result.trustedProfile->gems : profile->gems;
    const int64_t energy = std::max(0, trusted ? result.trustedProfile->energy : profile->energy);
    for (const ServerLootDrop& drop : result.rewards) {
        // Drops with no positive amount are not reported. Each of the others sends two events, one
        // for what was earned and one for the reward claimed.
        if (drop.amount < 1) continue;
        std::string_view kind = "Item";
        if (drop.isGold) {
            kind = "Gold";
            AnalyticsTracker::TrackCurrencyEarned("gold", drop.amount, source, gold, sourceId, ownerPlayerId);
        } else if (drop.isGems) {
            kind = "Gem";
            AnalyticsTracker::TrackCurrencyEarned("gems", drop.amount, source, gems, sourceId, ownerPlayerId);
        } else if (drop.isEnergy) {
            kind = "Energy";
            AnalyticsTracker::TrackCurrencyEarned("energy", drop.amount, source, energy, sourceId, ownerPlayerId);
        } else {
            AnalyticsTracker::TrackItemEarned(drop.key, drop.amount, source, ownerPlayerId);
        }
        AnalyticsTracker::TrackRewardClaimed(source, kind, drop.key, drop.amount, sourceId, ownerPlayerId);
    }
}

// Copies the server's mission state into the profile. With applyTrustedSnapshot the whole profile
// snapshot is applied first, and a missing or deferred snapshot returns false before anything is
// written. Without it just the mission fields change, and the clock, the sigil balance and the
// listeners are left alone.
bool MissionTracker::ApplyServerState(PlayerProfile& profile, const MissionStateResult& result,
                                      bool applyTrustedSnapshot) {
    if (applyTrustedSnapshot) {
        if (!result.trustedProfile || !result.trustedProfile->success) {
            RequestTrustedRefresh();
            return false;
        }
        // A snapshot taken before pending local changes were confirmed would undo them on screen,
        // so the coordinator may hold it off.
        if (OptimisticUpgradeCoordinator::ShouldDeferAuthoritativeSnapshot(profile, *result.trustedProfile))
            return false;
        OptimisticUpgradeCoordinator::ApplyCanonicalSnapshot(profile, *result.trustedProfile);
    }
    // An answer without a mission list leaves the present progress as it is.
    if (result.missions) profile.missionProgress = *result.missions;
    profile.lastDailyResetUtc = result.currentUtcDate;
    profile.dailyBundleClaimed = result.bundleClaimed;
    // The state tells the day of the claim but not its hour, so midnight UTC of that day is
    // stored; an unclaimed bundle clears the field.
    profile.dailyBundleLastClaimUtc =
        result.bundleClaimed && !result.currentUtcDate.empty() ? result.currentUtcDate + "T00:00:00.000Z" : "";
    profile.orrerySigilWeekId = result.orrerySigilWeekId;
    profile.orrerySigilsGrantedThisWeek = std::max(0, result.orrerySigilsGrantedThisWeek);
    // A limit below 1 counts as not given and becomes 3: 0 gives 3, while 5 stays 5.
    profile.orrerySigilWeeklyLimit = result.orrerySigilWeeklyLimit < 1 ? 3 : result.orrerySigilWeeklyLimit;
    profile.nextDailyBundleGrantsOrrerySigil = result.nextBundleGrantsOrrerySigil;
    if (applyTrustedSnapshot) {
        CaptureTrustedMissionClock(profile, result);
        MissionRules::SyncOrrerySigilBalance(profile);
        // Comes last, so that listeners find the mission fields, the clock and the sigil balance
        // already up to date.
        OptimisticUpgradeCoordinator::NotifyAuthoritativeProfileApplied();
    }
    return true;
}

// Fails, leaving serverUtc untouched, when no time was captured, when the time was captured for
// another profile object, or when that player is no longer signed in.
bool MissionTracker::TryGetTrustedServerUtc(const PlayerProfile& profile, DateTime& serverUtc) {
    const TrustedMissionClock& clock = MissionClock();
    if (clock.serverUtcMs <= 0 || clock.fence.profile.get() != &profile || !IsContextCurrent(clock.fence)) return false;
    const double elapsed = Time::RealtimePrecise() - clock.capturedRealtime;
    if (elapsed < 0) return false;
    // Whole milliseconds, rounded down: a captured time of 1,000,000 ms and 2.3456 s elapsed give
    // 1,002,345 ms.
    serverUtc = DateTime::FromUnixMilliseconds(clock.serverUtcMs + static_cast<int64_t>(std::floor(elapsed * 1000)));
    return true;
}

// Parses the stored day and writes it out again, so text that is not a valid day gives an empty
// string, which the claims treat as no day known.
std::string MissionTracker::TrustedMissionDay(const PlayerProfile& profile) {
    const std::optional<DateTime> day = DateTime::ParseDayKey(profile.lastDailyResetUtc);
    return day ? day->DayKey() : std::string();
}

// Returns true when the profile now holds the day's state. Online it waits twice, for pending
// upgrades to settle and for the server, and checks the player and the queue again after each
// wait.
Task<bool> MissionTracker::RefreshFromServerAsync() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const std::shared_ptr<IBackendService> backend = GameServices::ActiveBackend();
    if (!profile || !backend) co_return false;
    if (GameServices::IsOffline()) {
        MissionRules::ResetDailyMissionsForDay(*profile, MissionDatabase::Catalogue(), Clock::UtcNow().DayKey());
        co_return true;
    }
    const std::optional<AccountFence> context = CaptureContext();
    if (!context) co_return false;
    const bool settled = co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync(15'000, "mission_state");
    if (!settled || OptimisticUpgradeCoordinator::HasPending() || !IsContextCurrent(*context)) co_return false;
    // Noted before the request. A local change that both starts and settles while the request runs
    // leaves nothing pending, but it does change this version.
    const int64_t version = OptimisticUpgradeCoordinator::ProfileMutationVersion();
    MissionStateResult result;
    try {
        result = co_await context->backend->GetMissionState();
    } catch (const std::exception& error) {
        Log::Warning("[Missions] State request failed: {}", error.what());
        co_return false;
    }
    if (!result.success) {
        Log::Warning("[Missions] State unavailable: {}", OrElse(result.errorMessage, "empty response"));
        co_return false;
    }
    if (!IsContextCurrent(*context) || OptimisticUpgradeCoordinator::HasPending() ||
        OptimisticUpgradeCoordinator::ProfileMutationVersion() != version) {
        // The answer may be older than the profile, so it is dropped and a fresh trusted profile
        // is asked for instead.
        RequestTrustedRefresh();
        co_return false;
    }
    co_return ApplyServerState(*context->profile, result, true);
}

// Online, true means that the claim was queued, not that the server has confirmed it.
Task<bool> MissionTracker::TryClaimAsync(const MissionData* mission) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!mission || !profile || !GameServices::ActiveBackend()) co_return false;
    if (GameServices::IsOffline()) co_return LocalClaim(*profile, *mission);
    if (!CaptureContext()) co_return false;
    const std::string day = TrustedMissionDay(*profile);
    // A daily claim's request id is built with the mission day, so without one the state is asked
    // for and this claim fails; the player can claim again once the day is known. Achievements go
    // on without a day.
    if (mission->type == MissionType::Daily && day.empty()) {
        (void)RefreshFromServerAsync();
        co_return false;
    }
    // Read before queueing, so the toast shows just the sigils that queueing itself added to the
    // inventory.
    const int sigilsBefore = profile->GetItemCount(MissionRules::kSigilKey);
    const std::string requestId = MissionRules::MissionClaimRequestId(*mission, day);
    if (!OptimisticUpgradeCoordinator::QueueMissionClaim(*profile, mission, requestId)) co_return false;
    AudioManager::PlayLevelUp();
    if (GameServices::Player() == profile)
        ShowSigilToast(std::max(0, profile->GetItemCount(MissionRules::kSigilKey) - sigilsBefore));
    co_return true;
}

Task<bool> MissionTracker::TryClaimBundleAsync() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile || !GameServices::ActiveBackend()) co_return false;
    if (GameServices::IsOffline()) co_return LocalBundleClaim(*profile);
    if (!CaptureContext()) co_return false;
    const std::string day = TrustedMissionDay(*profile);
    // The bundle belongs to a day, so it cannot be queued before the server has told which day it
    // is.
    if (day.empty()) {
        (void)RefreshFromServerAsync();
        co_return false;
    }
    if (!OptimisticUpgradeCoordinator::QueueDailyMissionBundle(*profile, MissionRules::BundleRequestId(day)))
        co_return false;
    AudioManager::PlayLevelUp();
    co_return true;
}

Event<MissionEvent, int>& MissionTracker::Reported() {
    // A function-local static, created on first use, so subscribing does not depend on the order
    // in which other statics are initialised.
    static Event<MissionEvent, int> event;
    return event;
}

}  // namespace qv
