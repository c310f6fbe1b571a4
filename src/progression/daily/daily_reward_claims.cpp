// Claiming a day of a login track: on the profile offline, through the claim outbox online.
#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/date_time.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "core/records/daily_reward_records.h"
#include "economy/energy_manager.h"
#include "economy/optimistic_claim_coordinator.h"
#include "progression/daily_reward_manager.h"
#include "progression/mission_tracker.h"
#include "progression/rules/daily_login_rules.h"

namespace qv {
namespace {

// TrackServerReward spells out the same two strings for online claims, so a change here has to be
// made there too, or one track's claims split into two analytics sources.
const char* Source(bool shortTrack) { return shortTrack ? "daily_reward_7_day" : "daily_reward_30_day"; }

// A claim needs a finished and successful refresh. A failed refresh leaves StateRefreshResolved
// false, so claims stay refused until a later one succeeds, and the first-day hold blocks both
// tracks alike.
bool StateAllowsClaims() {
    const DailyRewardManager::State& state = DailyRewardManager::Current();
    return !state.StateRefreshInFlight && state.StateRefreshResolved && !state.FirstDaySuppressed;
}

// The save is neither awaited nor checked, so the claim stands on the profile in memory whatever
// the save returns. Without an active backend nothing is saved.
void SaveInBackground(const std::shared_ptr<PlayerProfile>& profile) {
    if (const auto backend = GameServices::ActiveBackend()) (void)backend->SavePlayerProfile(profile);
}

// The old kinds that map to no item pay gold on the device.
void ApplyRewardLocal(PlayerProfile& profile, const DailyRewardEntry& entry) {
    // Writes straight to the profile and checks neither the day nor the claim marker.
    // ClaimTodayLocal does that beforehand, and calling this twice pays twice.
    const int amount = entry.amount;
    if (entry.type == DailyRewardType::Gold) {
        profile.gold += amount;
        MissionTracker::OnEvent(MissionEvent::GoldGained, amount);
    } else if (entry.type == DailyRewardType::Gems) {
        profile.gems += amount;
    } else if (entry.type == DailyRewardType::Energy) {
        profile.energy += amount;
        // The energy was changed on the profile directly, so the energy manager has to be told
        // separately.
        EnergyManager::NotifyAuthoritativeChanged();
    } else if (const std::optional<std::string> category = DailyRewardData::TryGetItemCategory(entry.type)) {
        profile.AddItem(*category, amount);
    } else {
        // The fallback pays 500 gold per unit and at least 500: an amount of 3 gives 1500, while 0
        // or a negative amount still gives 500.
        const int gold = std::max(500, amount * 500);
        profile.gold += gold;
        MissionTracker::OnEvent(MissionEvent::GoldGained, gold);
    }
}

// Whatever is not "7" reads as the 30-day track, so callers that move the claim marker first check
// that the track is "7" or "30".
bool TrackIsShort(const DailyRewardProjection& projection) { return projection.track == "7"; }

// Grant and take-back share this one path, with forward false for the take-back, so that both
// follow the same reward rules. The energy notice goes out in both directions, but only when the
// profile was really changed.
bool ApplyProjectedReward(PlayerProfile& profile, const DailyRewardProjection& projection, bool forward) {
    const DescribedDailyReward reward{projection.rewardType, projection.rewardKey, projection.rewardAmount};
    const bool applied = DailyLoginRules::ApplyReward(profile, reward, forward);
    if (applied && projection.rewardType == "Energy") EnergyManager::NotifyAuthoritativeChanged();
    return applied;
}

}  // namespace

// Neither branch awaits anything, so the returned task is already complete. Offline the reward is
// paid at once; online the result is that of the claim coordinator, not an awaited answer from the
// server.
Task<bool> DailyRewardManager::ClaimTodayAsync(bool shortTrack) {
    GameServices* services = GameServices::Instance();
    const std::shared_ptr<PlayerProfile> profile = services ? services->CurrentPlayer() : nullptr;
    // The order matters: a non-null profile implies non-null services, so services->Backend() is
    // reached only when services can be dereferenced, and *profile only after its own null test.
    if (!profile || !services->Backend() || !StateAllowsClaims() || !DailyLoginRules::CanClaim(*profile, shortTrack))
        return FromResult(false);
    if (GameServices::IsOffline()) return FromResult(ClaimTodayLocal(*profile, shortTrack));
    return FromResult(OptimisticClaimCoordinator::ClaimDailyRewardInstant(*profile, shortTrack));
}

// The synchronous door for offline play. Online it returns false without touching the profile,
// because those claims go through the coordinator.
bool DailyRewardManager::ClaimToday(bool shortTrack) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    return profile && GameServices::IsOffline() && ClaimTodayLocal(*profile, shortTrack);
}

// Repeats the checks of ClaimTodayAsync because ClaimToday arrives here without them. The reward,
// the marker and the flags change in one run with no wait between them, so a second call finds the
// day already claimed.
bool DailyRewardManager::ClaimTodayLocal(PlayerProfile& profile, bool shortTrack) {
    if (!GameServices::ActiveBackend() || !StateAllowsClaims() || !DailyLoginRules::CanClaim(profile, shortTrack))
        return false;
    const DailyRewardData* data = DailyRewardDatabase::GetActive();
    if (!data) return false;
    // The track is a view onto the profile's own fields: assigning to lastClaimedDay below changes
    // the profile although the view itself is const.
    const DailyLoginRules::Track track = DailyLoginRules::TrackOf(profile, shortTrack);
    const int day = track.currentDay;
    const std::vector<DailyRewardEntry>& entries = shortTrack ? data->track7Days : data->track30Days;
    // Days count from 1 and the list from 0: day 7 of a seven-entry table reads entries[6], while
    // day 8 or day 0 is refused before any reward is paid.
    if (day <= 0 || static_cast<int>(entries.size()) < day) return false;
    const DailyRewardEntry& entry = entries[day - 1];
    ApplyRewardLocal(profile, entry);
    const std::string kind = ToString(entry.type);
    AnalyticsTracker::TrackRewardClaimed(Source(shortTrack), kind, kind, entry.amount, "day_" + std::to_string(day));
    // The marker has to move before RecomputeFlags, which reads it to decide whether the popup
    // still has something to offer.
    track.lastClaimedDay = day;
    RecomputeFlags(&profile);
    // Only the current player's profile is saved. The save needs the shared pointer, which this
    // method does not receive, so it is fetched again and matched by address.
    if (GameServices::Player().get() == &profile) SaveInBackground(GameServices::Player());
    return true;
}

// Describes today's claim without changing the track or paying anything. The output is written
// only on success, so after false the caller's projection is as it was.
bool DailyRewardManager::TryBuildInstantProjection(PlayerProfile& profile, bool shortTrack,
                                                   DailyRewardProjection& projection) {
    if (!StateAllowsClaims()) return false;
    const DailyLoginRules::Track track = DailyLoginRules::TrackOf(profile, shortTrack);
    const int day = track.currentDay;
    const int previous = track.lastClaimedDay;
    // A marker at or past the current day means the day is claimed. The old marker travels in the
    // projection, so that a rollback can restore it exactly.
    if (day <= 0 || previous >= day) return false;
    const std::string claimDay = track.lastLoginUtc;
    const std::optional<DateTime> serverNow = profile.TryGetTrustedServerUtc();
    // The track's login day must equal the trusted server day. If the game stayed open past UTC
    // midnight, the track still names yesterday: the claim is refused and a refresh is started,
    // after which the player can try again.
    if (!DateTime::ParseDayKey(claimDay) || !serverNow || serverNow->DayKey() != claimDay) {
        CheckAndAdvance();
        return false;
    }
    const std::optional<DescribedDailyReward> reward = DescribeDeterministicReward(GetEntry(shortTrack, day));
    if (!reward) return false;
    // The request id is made from the track, the UTC day and the day number, so it is tied to this
    // one claim and not to the moment of the tap.
    projection = {.requestId = DailyLoginRules::ClaimRequestId(shortTrack, claimDay, day),
                  .track = shortTrack ? "7" : "30",
                  .claimDay = claimDay,
                  .day = day,
                  .previousClaimedDay = previous,
                  .rewardType = reward->rewardType,
                  .rewardKey = reward->rewardKey,
                  .rewardAmount = reward->rewardAmount};
    return true;
}

// Trusts nothing in the projection: the track, the day, the marker and the reward are all compared
// with the present state before anything is paid, since that state can change between building and
// applying.
bool DailyRewardManager::ApplyInstantProjection(PlayerProfile& profile, const DailyRewardProjection& projection) {
    if ((projection.track != "7" && projection.track != "30") || projection.rewardAmount < 1) return false;
    if (!StateAllowsClaims()) return false;
    const bool shortTrack = TrackIsShort(projection);
    const DailyLoginRules::Track track = DailyLoginRules::TrackOf(profile, shortTrack);
    // If a refresh has moved the track since, say from day 4 to day 5, a projection for day 4 no
    // longer matches and is refused.
    if (!track.CanClaim() || track.currentDay != projection.day ||
        track.lastClaimedDay != projection.previousClaimedDay || track.lastLoginUtc != projection.claimDay)
        return false;
    const std::optional<DescribedDailyReward> reward =
        DescribeDeterministicReward(GetEntry(shortTrack, projection.day));
    // The reward is looked up again in the active table. A projection of 100 gems where the table
    // now gives 200 is refused rather than paid at either amount.
    if (!reward || reward->rewardType != projection.rewardType || reward->rewardKey != projection.rewardKey ||
        reward->rewardAmount != projection.rewardAmount)
        return false;
    // The reward goes first and the marker second: if the reward cannot be applied, the day stays
    // claimable.
    if (!ApplyProjectedReward(profile, projection, true)) return false;
    track.lastClaimedDay = projection.day;
    RecomputeFlags(&profile);
    return true;
}

// Undoes ApplyInstantProjection. With restoreClaimMarker false the reward is taken back but the
// day stays marked as claimed.
void DailyRewardManager::RollBackInstantProjection(PlayerProfile& profile, const DailyRewardProjection& projection,
                                                   bool restoreClaimMarker) {
    (void)ApplyProjectedReward(profile, projection, false);
    if (restoreClaimMarker && (projection.track == "7" || projection.track == "30")) {
        const DailyLoginRules::Track track = DailyLoginRules::TrackOf(profile, TrackIsShort(projection));
        // The marker goes back only if it still stands at this claim. With day 4 claimed after day
        // 3 it returns to 3; if it has moved to 5 in the meantime, that newer value is kept.
        if (track.lastClaimedDay == projection.day) track.lastClaimedDay = projection.previousClaimedDay;
    }
    RecomputeFlags(&profile);
}

// Reports a claim answered by the server. It changes no balance on the profile, so it must not be
// taken for the step that grants the reward.
void DailyRewardManager::TrackServerReward(const PlayerProfile& profile, const DailyRewardClaimResult& result) {
    const std::string source = result.track == "7" ? "daily_reward_7_day" : "daily_reward_30_day";
    // A reward without a key of its own is reported under its type.
    const std::string& key = result.rewardKey.empty() ? result.rewardType : result.rewardKey;
    AnalyticsTracker::TrackRewardClaimed(source, result.rewardType, key, result.rewardAmount,
                                         "day_" + std::to_string(result.claimedDay));
    // The balance sent with a currency comes from the server's snapshot when the answer carries a
    // successful one, otherwise from the profile as it stands.
    const bool trusted = result.trustedProfile && result.trustedProfile->success;
    const int amount = result.rewardAmount;
    if (result.rewardType == "Gold") {
        AnalyticsTracker::TrackCurrencyEarned("gold", amount, "daily_reward",
                                              trusted ? result.trustedProfile->gold : profile.gold);
        MissionTracker::OnEvent(MissionEvent::GoldGained, amount);
    } else if (result.rewardType == "Gems") {
        AnalyticsTracker::TrackCurrencyEarned("gems", amount, "daily_reward",
                                              trusted ? result.trustedProfile->gems : profile.gems);
    } else if (result.rewardType == "Energy") {
        AnalyticsTracker::TrackCurrencyEarned("energy", amount, "daily_reward",
                                              trusted ? result.trustedProfile->energy : profile.energy);
    } else if (!result.rewardKey.empty()) {
        AnalyticsTracker::TrackItemEarned(result.rewardKey, amount, "daily_reward");
    }
}

}  // namespace qv
