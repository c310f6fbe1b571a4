/*
 * Moves the two login tracks, holds back a new account's first day, and adds or takes back a
 * reward. TrackOf wraps one track's profile fields as references, so Advance and RepairSuppressed
 * write to the profile although they take the Track by value. ApplyReward changes balances only:
 * the caller must check CanClaim before it and record the claimed day itself.
 */
#include "progression/rules/daily_login_rules.h"

#include <climits>
#include <cmath>

#include "base/strings.h"
#include "core/profile/player_profile.h"

namespace qv::DailyLoginRules {

// The result refers into the profile and must not outlive it.
Track TrackOf(PlayerProfile& profile, bool shortTrack) {
    if (shortTrack)
        return {profile.daily7DayCurrentDay, profile.daily7DayLastClaimedDay, profile.daily7DayLastLoginUtc,
                kTrack7Max};
    return {profile.daily30DayCurrentDay, profile.daily30DayLastClaimedDay, profile.daily30DayLastLoginUtc,
            kTrack30Max};
}

bool CanClaim(const PlayerProfile& profile, bool shortTrack) {
    const int day = shortTrack ? profile.daily7DayCurrentDay : profile.daily30DayCurrentDay;
    const int claimed = shortTrack ? profile.daily7DayLastClaimedDay : profile.daily30DayLastClaimedDay;
    return day >= 1 && claimed < day;
}

bool Advance(Track track, std::string_view today) {
    // A second login on the same date, or a date that went backwards, changes nothing.
    if (!IsLaterDay(today, track.lastLoginUtc)) return false;
    track.lastLoginUtc = today;
    // A gap of several dates still moves one day, and missed dates do not restart the track.
    const int next = track.currentDay + 1;
    if (next > track.maxDay) {
        track.currentDay = 1;
        // After day 7 of the short track the next day is 1 again. Without this reset a last claim
        // of 7 would block the whole new cycle.
        track.lastClaimedDay = 0;
    } else {
        track.currentDay = next;
    }
    return true;
}

int FirstDaySecondsRemaining(DateTime createdUtc, DateTime now) {
    const DateTime unlock = createdUtc + TimeSpan::FromHours(kFirstDayHours);
    if (!(now < unlock)) return 0;
    // Rounds up, so half a second left reads as 1 and not as 0, which means due. The clamp keeps
    // the cast within int.
    const double seconds = std::ceil((unlock - now).TotalSeconds());
    return static_cast<int>(std::clamp(seconds, 1.0, static_cast<double>(INT_MAX)));
}

void RepairSuppressed(Track track) {
    // A track with a claim in its current cycle is left alone. Otherwise day 0 fails CanClaim, and
    // the next Advance that moves the track lands on day 1.
    if (track.lastClaimedDay >= 1) return;
    track.currentDay = 0;
    track.lastLoginUtc.clear();
}

std::string ClaimRequestId(bool shortTrack, std::string_view claimDay, int day) {
    return fmt::format("daily_login_{}_{}_{:02}", shortTrack ? "7" : "30", Replace(claimDay, "-", ""), day);
}

namespace {

bool Add(int64_t& balance, int64_t amount, bool forward, int64_t ceiling) {
    if (!forward) {
        balance = std::max<int64_t>(0, balance - amount);
        return true;
    }
    // Compares by subtraction because balance + amount could overflow; ApplyReward has already
    // made sure that the amount is positive.
    if (balance > ceiling - amount) return false;
    balance += amount;
    return true;
}

}  // namespace

bool ApplyReward(PlayerProfile& profile, const DescribedDailyReward& reward, bool forward) {
    const int64_t amount = reward.rewardAmount;
    if (amount <= 0) return false;
    if (reward.rewardType == "Gold") return Add(profile.gold, amount, forward, INT64_MAX);
    if (reward.rewardType == "Gems") return Add(profile.gems, amount, forward, INT64_MAX);
    if (reward.rewardType == "Energy") {
        // Energy is widened to 64 bits, so the sum is held against INT_MAX before it is narrowed
        // back.
        int64_t energy = profile.energy;
        if (!Add(energy, amount, forward, INT_MAX)) return false;
        profile.energy = static_cast<int>(energy);
        return true;
    }
    // Any other type is treated as an item, found by its key alone.
    if (reward.rewardKey.empty()) return false;
    int64_t count = profile.GetItemCount(reward.rewardKey);
    if (!Add(count, amount, forward, INT_MAX)) return false;
    profile.SetItemCount(reward.rewardKey, static_cast<int>(count));
    return true;
}

}  // namespace qv::DailyLoginRules
