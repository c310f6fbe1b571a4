// The two login reward tracks: each moves one day on each UTC date the player comes back, starts a new cycle after its
// last day, and pays each day once. The offline game and the service move them alike.
#pragma once

#include <string>
#include <string_view>

#include "base/date_time.h"
#include "progression/rules/daily_reward_data.h"

namespace qv {

struct PlayerProfile;

namespace DailyLoginRules {

constexpr int kTrack7Max = 7;
constexpr int kTrack30Max = 30;
// A new account waits this long before its first login reward.
constexpr int kFirstDayHours = 24;

struct Track {
    int& currentDay;
    int& lastClaimedDay;
    std::string& lastLoginUtc;
    int maxDay;

    bool CanClaim() const { return currentDay >= 1 && lastClaimedDay < currentDay; }
};

Track TrackOf(PlayerProfile& profile, bool shortTrack);
bool CanClaim(const PlayerProfile& profile, bool shortTrack);
// The first login of a date later than the track's last moves the track a day; true when it moved.
bool Advance(Track track, std::string_view today);
// Seconds until a new account's first reward, 0 when it is due.
int FirstDaySecondsRemaining(DateTime createdUtc, DateTime now);
// While the first day waits, a track without a claim stays at day 0.
void RepairSuppressed(Track track);
// "daily_login_7_20261228_03".
std::string ClaimRequestId(bool shortTrack, std::string_view claimDay, int day);
// Adds a frozen reward, or takes it back (never below 0); false when it cannot be added.
bool ApplyReward(PlayerProfile& profile, const DescribedDailyReward& reward, bool forward);

}  // namespace DailyLoginRules
}  // namespace qv
