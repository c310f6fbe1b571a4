/*
 * Watches for the dungeon week on show to differ from the clock's, and refreshes the profile when
 * it does. Update checks on a timer and goes through RefreshIfStale to the coroutine
 * RefreshDungeonAfterRollover, which a retry enters directly. FetchAndAdopt waits for the profile
 * and hands the result to AdoptWeekOf, ForgetAccount or ShowDungeonSyncFailure. These report
 * through events and set the interaction block, and the first and last also set the time of the
 * next check.
 */
#include "campaign/map/dungeon_week_sync.h"

#include "app/game_services.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/time.h"
#include "campaign/campaign_context.h"
#include "campaign/dungeon_progress_store.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "core/profile/player_profile.h"
#include "engine/scene/node.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr const char* kSyncFailed = "DUNGEON SYNC FAILED - TAP TO RETRY";
// The wait after a refresh, by how many in a row have ended on a week other than the clock's.
constexpr int kBackOffSeconds[] = {60, 60, 300, 900, 3600};

int ClockWeek() { return DungeonWeeklyRotation::GetWeekIndex(Clock::UtcNow()); }

// Null unless the map is a dungeon's and someone is signed in.
std::shared_ptr<PlayerProfile> DungeonPlayer() {
    return DungeonWeeklyRotation::IsDungeonChapter(CampaignContext::SelectedChapter()) ? GameServices::Player()
                                                                                       : nullptr;
}

// Online this is the profile's trusted week, which may be negative. Callers treat that as having
// no week yet.
int WeekOf(const PlayerProfile& profile) {
    return GameServices::IsOffline() ? DungeonProgressStore::ResolveWeek(profile) : profile.trustedDungeonProgressWeek;
}

}  // namespace

bool DungeonWeekSync::RefuseWhilePending(const Node& onMap) {
    const DungeonWeekSync* sync = onMap.GetComponentInParent<DungeonWeekSync>();
    if (!sync || !sync->IsDungeonWeekRefreshPending()) return false;
    Toast::Show("Dungeon rotation is refreshing. Please try again.");
    return true;
}

void DungeonWeekSync::RestoreWeek() {
    const auto player = DungeonPlayer();
    if (!player) return;
    DungeonProgressStore::EnsureWeekAndRestore(*player);
    _renderedWeek = WeekOf(*player);
}

void DungeonWeekSync::Update() {
    if (Time::RealtimePrecise() < _nextCheck) return;
    // The one-second wait is set before the refresh starts, so a longer wait chosen by the refresh
    // replaces it and not the reverse.
    CheckAgainIn(1);
    RefreshIfStale();
}

void DungeonWeekSync::RefreshIfStale() {
    const auto player = DungeonPlayer();
    if (!player) return;
    if (_renderedWeek == kNoWeek) _renderedWeek = WeekOf(*player);
    if (_renderedWeek != ClockWeek()) RefreshDungeonAfterRollover(ClockWeek());
}

void DungeonWeekSync::RetryDungeonWeekRefresh() { RefreshDungeonAfterRollover(ClockWeek()); }

Task<> DungeonWeekSync::RefreshDungeonAfterRollover(int expectedWeek) {
    // Only one refresh runs at a time. A second call finds the flag already set and ends without
    // touching any state.
    if (std::exchange(_refreshInFlight, true)) co_return;
    // With a week on show the map is not blocked during the check, but RefuseWhilePending still
    // refuses because the refresh is in flight.
    SetDungeonInteractionBlocked(_renderedWeek < 0);
    StatusChanged.Raise({_renderedWeek < 0 ? "SYNCING DUNGEON..." : "CHECKING DUNGEON ROTATION..."});

    bool accountReplaced = false;
    try {
        accountReplaced = co_await FetchAndAdopt(expectedWeek);
    } catch (const std::exception& fault) {
        Log::Warning("[StageSelect] Dungeon rollover refresh failed: {}", fault.what());
        if (IsActiveAndEnabled()) ShowDungeonSyncFailure(kSyncFailed);
    }
    _refreshInFlight = false;
    // The flag has to be cleared first, or this new refresh would end at once on its own guard.
    if (accountReplaced) RefreshDungeonAfterRollover(ClockWeek());
}

// True when another account signed in meanwhile, and needs a refresh of its own.
Task<bool> DungeonWeekSync::FetchAndAdopt(int expectedWeek) {
    // Captured before the wait, so that a change of account during the fetch can be told
    // afterwards and the result is not adopted for the wrong player.
    const AccountFence owner = AccountFence::Capture();
    if (!owner.IsCurrent()) {
        ShowDungeonSyncFailure(kSyncFailed);
        co_return false;
    }
    const bool refreshed = co_await GameServices::Instance()->RefreshTrustedProfileAsync(true);

    if (!IsActiveAndEnabled()) co_return false;
    if (!owner.IsCurrent()) co_return ForgetAccount();
    if (refreshed) {
        AdoptWeekOf(*owner.profile, expectedWeek);
    } else {
        ShowDungeonSyncFailure(kSyncFailed);
    }
    co_return false;
}

void DungeonWeekSync::AdoptWeekOf(PlayerProfile& profile, int expectedWeek) {
    DungeonProgressStore::EnsureWeekAndRestore(profile);
    // Online, a fetch can succeed without bringing a trusted week. The week on show then stays,
    // and the failure path sets the next check.
    if (!GameServices::IsOffline() && profile.trustedDungeonProgressWeek < 0)
        return ShowDungeonSyncFailure("DUNGEON UPDATE NOT READY - TAP TO RETRY");

    const int week = DungeonProgressStore::ResolveWeek(profile);
    if (week != _renderedWeek) {
        // Interaction is blocked before WeekChanged and released only after Refreshed, so
        // listeners replace the stages while the map is closed to input.
        SetDungeonInteractionBlocked(true);
        _renderedWeek = week;
        WeekChanged.Raise();
    }
    Refreshed.Raise();
    SetDungeonInteractionBlocked(false);
    StatusChanged.Raise({});

    // A matching week resets the count to 0 and waits 60 seconds. Mismatches in a row wait 60,
    // 300, 900 and then 3600 seconds, where the index stays at 4, the end of the table.
    _mismatchProbeCount = week == expectedWeek ? 0 : std::min(_mismatchProbeCount + 1, Count(kBackOffSeconds) - 1);
    CheckAgainIn(kBackOffSeconds[_mismatchProbeCount]);
    Log::Info("[StageSelect] Dungeon rollover refreshed to week {} ({})", week,
              DungeonWeeklyRotation::GetDisplayName(DungeonWeeklyRotation::GetElementForWeek(week)));
}

// True when there is another account in its place.
bool DungeonWeekSync::ForgetAccount() {
    // Clearing the week makes the next check read it from whichever profile is then current.
    _renderedWeek = kNoWeek;
    const bool replaced = DungeonPlayer() && GameServices::ActiveBackend();
    SetDungeonInteractionBlocked(replaced);
    StatusChanged.Raise({replaced ? "SWITCHING DUNGEON ACCOUNT..." : ""});
    return replaced;
}

void DungeonWeekSync::ShowDungeonSyncFailure(std::string message) {
    // With no week to show the map is blocked, so the next try comes after 5 seconds instead of
    // 60.
    CheckAgainIn(_renderedWeek < 0 ? 5 : 60);
    SetDungeonInteractionBlocked(_renderedWeek < 0);
    StatusChanged.Raise({std::move(message), true});
}

void DungeonWeekSync::SetDungeonInteractionBlocked(bool blocked) {
    // Stored before the event, so a listener that asks IsDungeonWeekRefreshPending gets the new
    // state.
    _interactionBlocked = blocked;
    InteractionBlockedChanged.Raise(blocked);
}

void DungeonWeekSync::CheckAgainIn(double seconds) { _nextCheck = Time::RealtimePrecise() + seconds; }

}  // namespace qv
