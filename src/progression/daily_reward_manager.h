// The daily login reward tracks of 7 and 30 days. Offline the device moves them once per UTC date and pays a claim
// itself; online it mirrors the server's tracks and claims through the claim outbox, which shows the reward at once.
#pragma once

#include <string>

#include "base/event.h"
#include "base/record.h"
#include "engine/async/task.h"
#include "progression/rules/daily_reward_data.h"

namespace qv {

struct DailyRewardClaimResult;
struct DailyRewardStateResult;
struct PlayerProfile;

// One instant claim, as the outbox journals it.
struct DailyRewardProjection {
    std::string requestId;
    std::string track;     // "7" or "30"
    std::string claimDay;  // the track's last login date, "yyyy-MM-dd"
    int day = 0;
    int previousClaimedDay = 0;
    std::string rewardType;
    std::string rewardKey;
    int rewardAmount = 0;
    QV_RECORD(requestId, track, claimDay, day, previousClaimedDay, rewardType, rewardKey, rewardAmount)
};

namespace DailyRewardManager {

// How long a returning player's boot waits for the first refresh before going on.
constexpr int DailyRewardBootTimeoutMs = 100;

// The state of the last refresh; written only here.
struct State {
    bool needsShow7Day = false;
    bool needsShow30Day = false;
    bool FirstDaySuppressed = false;
    int FirstDaySecondsRemaining = 0;
    bool StateRefreshInFlight = false;
    bool StateRefreshResolved = false;
};
const State& Current();
// Raised once whenever a refresh ends, resolved or not.
Event<>& StateRefreshCompleted();

void CheckAndAdvance();
// The tracks were last read on an earlier UTC day: a game left open past midnight reads them again.
bool IsFromAnEarlierDay();
Task<> CheckAndAdvanceAsync();
Task<bool> EnsureStateResolvedAsync();
Task<> WaitForCurrentStateRefreshAsync();

// The short track is the one of 7 days, the other that of 30.
bool HasUnclaimedToday(const PlayerProfile& profile, bool shortTrack);
// Answers at once: offline the reward is granted, online the outbox has taken the claim.
Task<bool> ClaimTodayAsync(bool shortTrack);
bool ClaimToday(bool shortTrack);
bool ClaimTodayLocal(PlayerProfile& profile, bool shortTrack);

bool TryBuildInstantProjection(PlayerProfile& profile, bool shortTrack, DailyRewardProjection& projection);
bool ApplyInstantProjection(PlayerProfile& profile, const DailyRewardProjection& projection);
void RollBackInstantProjection(PlayerProfile& profile, const DailyRewardProjection& projection,
                               bool restoreClaimMarker);
void TrackServerReward(const PlayerProfile& profile, const DailyRewardClaimResult& result);
void ApplyConfirmedClaimState(PlayerProfile& profile, const DailyRewardClaimResult& result);
void AdvanceTrackLocal(PlayerProfile& profile, bool shortTrack);
DailyRewardEntry GetEntry(bool shortTrack, int day);

// The show flags again, after a claim or a rollback changed the tracks.
void RecomputeFlags(const PlayerProfile* profile);
// For a new account: forgets the last refresh.
void ResetForAccountChange();

}  // namespace DailyRewardManager

// The tracks' content, "DailyReward/DailyRewardData", loaded on first use.
namespace DailyRewardDatabase {

void EnsureLoaded();
// Null when the asset is missing.
const DailyRewardData* GetActive();
// The icon of a day, by the rules of the content.
std::string GetIconFor(const DailyRewardEntry& entry);

}  // namespace DailyRewardDatabase
}  // namespace qv
