// The refresh of the login tracks, and what the popups ask of it.
#include "progression/daily_reward_manager.h"
#include "base/date_time.h"

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/data_assets.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/definitions/item_database.h"
#include "core/profile/player_profile.h"
#include "core/records/daily_reward_records.h"
#include "economy/optimistic_claim_coordinator.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "progression/rules/daily_login_rules.h"
#include "shop/gem_pass_screen.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

// One instance serves the whole game. Claims, popups and refreshes all read this state, and it is
// written only in this source.
struct Manager {
    DailyRewardManager::State state;
    // Raised by every refresh and every account change. A refresh keeps the number it started with
    // and compares it after each wait; a difference means it has been overtaken.
    int stateRefreshGeneration = 0;
    std::string refreshedDay;  // the UTC day of the last refresh's start; empty before the first
};

Manager& Self() {
    static Manager manager;
    return manager;
}

// Who a refresh runs for; a refresh that another superseded, or whose account changed, changes nothing.
struct RefreshContext {
    // Everything is captured at the start and held through shared pointers, so the profile and
    // backend stay alive across waits even if the game has moved on to others.
    int generation = 0;
    GameServices* services = nullptr;
    std::shared_ptr<IBackendService> backend;
    std::shared_ptr<PlayerProfile> profile;
    std::string playerId;

    // To be asked after every co_await and before any write. If refresh 4 is waiting when refresh
    // 5 starts, refresh 4 sees the number 5 and leaves the state alone.
    bool IsCurrent() const {
        if (generation != Self().stateRefreshGeneration || !services || services != GameServices::Instance())
            return false;
        if (services->Backend() != backend || services->CurrentPlayer() != profile) return false;
        // Online the same backend object may have signed in as someone else, so comparing pointers
        // is not enough and the player id must match too. Offline no id is required.
        return GameServices::IsOffline() || (!playerId.empty() && backend && backend->PlayerId() == playerId);
    }
};

// Both flags fall to false for a null profile, an unresolved state or the first-day hold, so
// StateRefreshResolved must be set before this is called.
void SetFlags(const PlayerProfile* profile) {
    DailyRewardManager::State& state = Self().state;
    const bool usable = profile && state.StateRefreshResolved && !state.FirstDaySuppressed;
    state.needsShow7Day = usable && DailyLoginRules::CanClaim(*profile, true);
    state.needsShow30Day = usable && DailyLoginRules::CanClaim(*profile, false);
}

void AdvanceLocal(PlayerProfile& profile) {
    // The day is read once for both tracks, so midnight cannot fall between them and advance them
    // to different days.
    const std::string today = Clock::UtcNow().DayKey();
    DailyLoginRules::Advance(DailyLoginRules::TrackOf(profile, true), today);
    DailyLoginRules::Advance(DailyLoginRules::TrackOf(profile, false), today);
}

int LocalFirstDayRemaining(const PlayerProfile& profile) {
    const std::optional<DateTime> created = DateTime::Parse(profile.localMockAccountCreatedUtc);
    // A creation time that cannot be parsed counts as 0 seconds left, which lets the tracks
    // advance instead of holding them back.
    return created ? DailyLoginRules::FirstDaySecondsRemaining(*created, Clock::UtcNow()) : 0;
}

Task<> RefreshOffline(RefreshContext context) {
    DailyRewardManager::State& state = Self().state;
    PlayerProfile& profile = *context.profile;
    GemPassScreen::MockDailyTick(profile);
    // During the first day the tracks are repaired, not advanced. Once no time remains they move
    // to today's UTC day by the device clock.
    if (const int remaining = LocalFirstDayRemaining(profile); remaining > 0) {
        state.FirstDaySuppressed = true;
        state.FirstDaySecondsRemaining = remaining;
        DailyLoginRules::RepairSuppressed(DailyLoginRules::TrackOf(profile, true));
        DailyLoginRules::RepairSuppressed(DailyLoginRules::TrackOf(profile, false));
    } else {
        AdvanceLocal(profile);
    }
    (void)co_await context.backend->SavePlayerProfile(context.profile);
    // The save is a wait, so the account may have changed meanwhile. Leaving here keeps the state
    // unresolved, while a save that merely failed still counts as resolved.
    if (!context.IsCurrent()) co_return;
    state.StateRefreshResolved = true;
    SetFlags(&profile);
}

void ApplyServerState(PlayerProfile& profile, const DailyRewardStateResult& result) {
    // The snapshot must come first: the track and gem pack fields below come from the same answer
    // and have the last word over what the snapshot may have set.
    if (result.trustedProfile && result.trustedProfile->success) profile.ApplyTrustedSnapshot(*result.trustedProfile);
    profile.daily7DayCurrentDay = result.day7;
    profile.daily7DayLastClaimedDay = result.lastClaimed7;
    profile.daily7DayLastLoginUtc = result.lastLogin7;
    profile.daily30DayCurrentDay = result.day30;
    profile.daily30DayLastClaimedDay = result.lastClaimed30;
    profile.daily30DayLastLoginUtc = result.lastLogin30;
    DailyRewardManager::State& state = Self().state;
    state.FirstDaySuppressed = result.firstDaySuppressed;
    state.FirstDaySecondsRemaining = std::max(0, result.firstDaySecondsRemaining);
    // The server's own verdict is used here. SetFlags would not do, because StateRefreshResolved
    // is still false at this point and both flags would be cleared.
    state.needsShow7Day = !state.FirstDaySuppressed && result.canClaim7;
    state.needsShow30Day = !state.FirstDaySuppressed && result.canClaim30;
    profile.gemPackRemainingPortions = result.gemPackRemaining;
    profile.gemPackDailyAmount = result.gemPackDailyAmount;
    profile.gemPackRunGranted = result.gemPackRunGranted;
    // Only the grant day and the toast are handled here; no gems are added to the balance by this
    // branch.
    if (result.gemPackGrantedToday >= 1) {
        profile.gemPackLastGrantDay = Clock::UtcNow().DayKey();
        Toast::Show(
            fmt::format("+{} Gems - Daily Gem Pack ({} left)", result.gemPackGrantedToday, result.gemPackRemaining),
            2.5f);
    }
}

// The server is asked only after local claims and upgrades have had time to settle, since an
// answer that predates them would overwrite newer values. Each early exit leaves the state
// unresolved, so claims stay closed until another refresh.
Task<> RefreshOnline(RefreshContext context) {
    if (OptimisticClaimCoordinator::HasPendingClaims()) {
        const bool settled = co_await OptimisticClaimCoordinator::WaitForSettlementAsync(15'000);
        if (!settled || !context.IsCurrent()) co_return;
    }
    (void)co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync(15'000, "daily_reward_state");
    if (!context.IsCurrent()) co_return;
    // Taken just before the request. If it is 7 now and 8 when the answer arrives, the profile
    // changed underway and the answer is dropped as outdated.
    const int64_t version = OptimisticUpgradeCoordinator::ProfileMutationVersion();
    const DailyRewardStateResult result = co_await context.backend->GetDailyRewardState();
    if (!context.IsCurrent()) co_return;
    const bool claimsPending = OptimisticClaimCoordinator::HasPendingClaims();
    // The result of the upgrade wait above is ignored because this test catches an upgrade that is
    // still pending, or one begun during the request.
    if (claimsPending || OptimisticUpgradeCoordinator::HasPending() ||
        OptimisticUpgradeCoordinator::ProfileMutationVersion() != version) {
        // The outbox is set going without waiting for it, and this refresh ends without using the
        // answer.
        if (claimsPending) (void)OptimisticClaimCoordinator::DrainAsync();
        co_return;
    }
    if (!result.success) {
        Log::Warning("[DailyRewardManager] Server state unavailable: {}",
                     OrElse(result.errorMessage, "empty response"));
        co_return;
    }
    ApplyServerState(*context.profile, result);
    Self().state.StateRefreshResolved = true;
}

void FinishRefresh(int generation) {
    // An overtaken refresh must stay silent, or it would clear the in-flight mark of its successor
    // and wake waiters too early.
    if (generation != Self().stateRefreshGeneration) return;
    // Cleared before the event is raised, so listeners that read the state see a finished refresh.
    Self().state.StateRefreshInFlight = false;
    // Each listener is guarded, so that one that throws cannot keep a waiter after it from hearing the end.
    DailyRewardManager::StateRefreshCompleted().RaiseReporting([](const std::exception& error) {
        Log::Warning("[DailyRewardManager] State refresh listener failed: {}", ExceptionTypeName(error));
    });
}

}  // namespace

const DailyRewardManager::State& DailyRewardManager::Current() { return Self().state; }

Event<>& DailyRewardManager::StateRefreshCompleted() {
    static Event<> event;
    return event;
}

void DailyRewardManager::CheckAndAdvance() { (void)CheckAndAdvanceAsync(); }

// True when the UTC day has moved on since the last refresh began, as when a screen stays open
// past midnight. It is false while a refresh runs and before the first one.
bool DailyRewardManager::IsFromAnEarlierDay() {
    const Manager& self = Self();
    return !self.state.StateRefreshInFlight && !self.refreshedDay.empty() &&
           IsLaterDay(Clock::UtcNow().DayKey(), self.refreshedDay);
}

// Each call starts a new refresh and makes a running one stale; it does not join it. Callers
// content with the running one use EnsureStateResolvedAsync.
Task<> DailyRewardManager::CheckAndAdvanceAsync() {
    Manager& self = Self();
    RefreshContext context{.generation = ++self.stateRefreshGeneration, .services = GameServices::Instance()};
    // Replacing the whole state also drops the resolved mark and both show flags, so nothing can
    // be claimed until this refresh succeeds.
    self.state = {.StateRefreshInFlight = true};
    self.refreshedDay = Clock::UtcNow().DayKey();
    if (context.services) {
        context.backend = context.services->Backend();
        context.profile = context.services->CurrentPlayer();
        context.playerId = context.backend ? context.backend->PlayerId() : std::string();
    }
    // The fault is kept and thrown again only after FinishRefresh, so waiters are released even
    // when the refresh fails. Without a profile or backend the refresh likewise finishes,
    // unresolved.
    std::exception_ptr fault;
    try {
        if (context.profile && context.backend) {
            if (GameServices::IsOffline())
                co_await RefreshOffline(context);
            else
                co_await RefreshOnline(context);
        }
    } catch (...) {
        fault = std::current_exception();
    }
    FinishRefresh(context.generation);
    if (fault) std::rethrow_exception(fault);
}

Task<> DailyRewardManager::WaitForCurrentStateRefreshAsync() {
    if (!Current().StateRefreshInFlight) co_return;
    const CompletionSource<> done;
    // The handler must know its own subscription number, which exists only once Subscribe has
    // returned; the shared cell carries it in.
    const auto subscription = std::make_shared<int>(0);
    *subscription = StateRefreshCompleted().Subscribe(kForever, [done, subscription] {
        StateRefreshCompleted().Unsubscribe(*subscription);
        done.TrySetResult();
    });
    // Looks again after subscribing: had the refresh ended just before, the event would already be
    // over and the wait would have no end.
    if (!Current().StateRefreshInFlight) {
        StateRefreshCompleted().Unsubscribe(*subscription);
        done.TrySetResult();
    }
    co_await done.GetTask();
}

// Waits for a running refresh and, if that leaves the state unresolved, starts one more. There is
// no further retry: false means the second attempt failed too.
Task<bool> DailyRewardManager::EnsureStateResolvedAsync() {
    if (Current().StateRefreshInFlight) co_await WaitForCurrentStateRefreshAsync();
    if (Current().StateRefreshResolved) co_return true;
    co_await CheckAndAdvanceAsync();
    co_return Current().StateRefreshResolved;
}

// Works from the given profile at the time of the call instead of the stored show flags, which are
// as old as the last recompute.
bool DailyRewardManager::HasUnclaimedToday(const PlayerProfile& profile, bool shortTrack) {
    const State& state = Current();
    return !state.StateRefreshInFlight && state.StateRefreshResolved && !state.FirstDaySuppressed &&
           DailyLoginRules::CanClaim(profile, shortTrack);
}

// Takes over the tracks as they stand after a confirmed claim, with negative day numbers raised to
// 0. The in-flight and resolved marks are left alone, so SetFlags shows nothing if no refresh has
// resolved yet.
void DailyRewardManager::ApplyConfirmedClaimState(PlayerProfile& profile, const DailyRewardClaimResult& result) {
    profile.daily7DayCurrentDay = std::max(0, result.day7);
    profile.daily7DayLastClaimedDay = std::max(0, result.lastClaimed7);
    profile.daily7DayLastLoginUtc = result.lastLogin7;
    profile.daily30DayCurrentDay = std::max(0, result.day30);
    profile.daily30DayLastClaimedDay = std::max(0, result.lastClaimed30);
    profile.daily30DayLastLoginUtc = result.lastLogin30;
    Self().state.FirstDaySuppressed = result.firstDaySuppressed;
    Self().state.FirstDaySecondsRemaining = std::max(0, result.firstDaySecondsRemaining);
    SetFlags(&profile);
}

void DailyRewardManager::AdvanceTrackLocal(PlayerProfile& profile, bool shortTrack) {
    const DailyLoginRules::Track track = DailyLoginRules::TrackOf(profile, shortTrack);
    const int next = track.currentDay + 1;
    // On a seven-day track day 7 gives 8, past the end, so the track restarts at day 1. The marker
    // must drop to 0 with it, or the old 7 would make the new days look claimed.
    if (next > track.maxDay) {
        track.currentDay = 1;
        track.lastClaimedDay = 0;
    } else {
        track.currentDay = next;
    }
}

DailyRewardEntry DailyRewardManager::GetEntry(bool shortTrack, int day) {
    const DailyRewardData* data = DailyRewardDatabase::GetActive();
    return data ? data->GetEntry(shortTrack, day) : DailyRewardEntry{};
}

void DailyRewardManager::RecomputeFlags(const PlayerProfile* profile) { SetFlags(profile); }

void DailyRewardManager::ResetForAccountChange() {
    // The number is raised, not set to zero: a refresh still running for the previous account can
    // then never match again.
    ++Self().stateRefreshGeneration;
    Self().state = {};
    Self().refreshedDay.clear();
}

namespace {

struct Database {
    const DailyRewardData* data = nullptr;
    // Says that loading was tried, not that it worked.
    bool loaded = false;
};

Database& LoadedData() {
    static Database database;
    return database;
}

}  // namespace

void DailyRewardDatabase::EnsureLoaded() {
    Database& database = LoadedData();
    if (database.loaded) return;
    // Set before the load, so a missing asset is looked up and logged once; after that GetActive
    // keeps returning null and callers must cope.
    database.loaded = true;
    database.data = DataAssets::Load<DailyRewardData>("DailyReward/DailyRewardData");
    if (!database.data)
        Log::Warning("[DailyRewardDatabase] DailyRewardData asset not found at Resources/DailyReward/DailyRewardData");
}

const DailyRewardData* DailyRewardDatabase::GetActive() {
    EnsureLoaded();
    return LoadedData().data;
}

std::string DailyRewardDatabase::GetIconFor(const DailyRewardEntry& entry) {
    const DailyRewardData* data = GetActive();
    if (!data) return {};
    // The reward table chooses the key and this callback turns it into an icon: first the item
    // database, then an asset named after the key, so "Rope" would look for Items/Item_Rope. An
    // empty string means no icon was found.
    return data->GetIconFor(entry, [](const std::string& key) -> std::string {
        if (const ItemData* item = ItemDatabase::GetByName(key)) return item->icon;
        if (DataAssets::Exists("Items/Item_" + key)) {
            if (const ItemData* item = DataAssets::Load<ItemData>("Items/Item_" + key)) return item->icon;
        }
        return {};
    });
}

}  // namespace qv
