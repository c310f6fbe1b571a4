/*
 * Runs a seven-day chain of login rewards on the device, one claim per UTC date. ClaimToday takes
 * the chain day from the last claim and its count, grants that day's reward, then writes the new
 * marker to the profile and to a mirror in the preferences. The readers weigh both copies and let
 * a later mirror win, so a profile that lags behind the preferences cannot claim the same date
 * again.
 */
#include "progression/legacy/daily_reward_chain.h"

#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "battle/rules/stage_reward_calculator.h"
#include "core/definitions/gear_database.h"
#include "core/definitions/gear_template.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/profile/player_profile.h"
#include "platform/prefs.h"
#include "progression/mission_tracker.h"

namespace qv::legacy {
namespace {

// Empty and unreadable text both come back as no value, which the callers treat as no known claim.
std::optional<DateTime> ParseTime(const std::string& text) {
    return text.empty() ? std::nullopt : DateTime::Parse(text);
}

// Compares calendar dates, not elapsed hours: a claim at 23:50 is one day old at 00:10. A time on
// a later date gives a negative number.
int DaysSince(const DateTime& then) {
    return static_cast<int>((Clock::UtcNow().Date() - then.Date()).TotalSeconds() / 86400);
}

std::string DayContext(int day) { return "day_" + std::to_string(day); }

int GrantShards(PlayerProfile& profile, int count) {
    int granted = 0;
    for (int i = 0; i < count; ++i) {
        // The recipient is picked anew for each shard, so three shards may go to different heroes.
        // A round without a recipient is passed over, and the returned count is lower for it.
        const std::string hero =
            StageRewardCalculator::PickShardRecipient(HeroShardEconomy::GetPlayerProgressionChapter());
        if (hero.empty()) continue;
        profile.AddShards(hero, 1);
        AnalyticsTracker::TrackItemEarned("HeroShard:" + hero, 1, "daily_login");
        ++granted;
    }
    return granted;
}

bool GrantEpicGear(PlayerProfile& profile) {
    const GearTemplate* gear = GearDatabase::GetRandomTemplateForRarity(Rarity::Epic);
    // Without an Epic template the profile stays untouched, and the caller records a count of 0.
    if (!gear) return false;
    profile.ownedGear.push_back(gear->CreateRandomInstance());
    AnalyticsTracker::TrackItemEarned("EpicGear", 1, "daily_login");
    return true;
}

}  // namespace

DailyRewardManager::DailyReward DailyRewardManager::GetReward(int day) {
    // Folds any number into the chain: 0 and below become 1, 7 stays (7 - 1) % 7 + 1 = 7, and 8
    // starts over at 1.
    day = day < 1 ? 1 : (day - 1) % CHAIN_LENGTH + 1;
    switch (day) {
        case 1: return {1, 200, 0, "", 0, "gold", false};
        case 2: return {2, 500, 0, "SkillTomeUncommon", 1, "tome_uncommon", false};
        case 3: return {3, 0, 20, "", 0, "gems", true};
        case 4: return {4, 1000, 0, "SkillTomeRare", 1, "tome_rare", false};
        case 5: return {5, 0, 40, "", 0, "gems", true};
        case 6: return {6, 0, 0, "EpicGear", 1, "gear_epic", true};
        default: return {7, 0, 0, "HeroShard", 3, "shard", true};
    }
}

std::string DailyRewardManager::GetEffectiveLastClaim(const PlayerProfile* profile) {
    const std::string stored = profile ? profile->dailyLastClaimUtc : std::string();
    const std::string mirror = Prefs::GetString(PREF_LAST_CLAIM, "");
    if (stored.empty()) return mirror;
    const std::optional<DateTime> storedTime = ParseTime(stored);
    const std::optional<DateTime> mirrorTime = ParseTime(mirror);
    // The mirror wins when strictly later; on equal times, or when either text cannot be read, the
    // profile's own value stands.
    if (storedTime && mirrorTime) return *storedTime > *mirrorTime ? stored : mirror;
    return stored;
}

int DailyRewardManager::GetEffectiveClaimCount(const PlayerProfile* profile) {
    const std::optional<DateTime> storedTime = ParseTime(profile ? profile->dailyLastClaimUtc : std::string());
    const std::optional<DateTime> mirrorTime = ParseTime(Prefs::GetString(PREF_LAST_CLAIM, ""));
    // When the mirror holds the later claim, its count goes with it; otherwise the profile's count
    // is used.
    if (storedTime && mirrorTime && *mirrorTime > *storedTime) return Prefs::GetInt(PREF_CLAIM_COUNT, 0);
    return profile ? profile->dailyClaimCount : 0;
}

bool DailyRewardManager::CanClaimToday(const PlayerProfile* profile) {
    if (!profile) return false;
    const std::optional<DateTime> last = ParseTime(GetEffectiveLastClaim(profile));
    // No readable claim means one is possible. A claim dated today or later, as after the clock
    // was set back, blocks it.
    return !last || last->Date() < Clock::UtcNow().Date();
}

int DailyRewardManager::GetCurrentChainDay(const PlayerProfile* profile) {
    if (!profile) return 1;
    const std::optional<DateTime> last = ParseTime(GetEffectiveLastClaim(profile));
    if (!last) return 1;
    const int count = GetEffectiveClaimCount(profile);
    // On the day of a claim the count is itself the chain day. One day later it moves on, 3 to 4
    // and 7 back to 1. A longer gap or a negative one restarts the chain at 1.
    switch (DaysSince(*last)) {
        case 0: return count;
        case 1: return count + 1 > CHAIN_LENGTH ? 1 : count + 1;
        default: return 1;
    }
}

std::optional<DailyRewardManager::DailyReward> DailyRewardManager::ClaimToday(PlayerProfile* profile) {
    // CanClaimToday also refuses a null profile, so the pointer is known to be set below.
    if (!GameServices::Instance() || !GameServices::ActiveBackend() || !GameServices::IsOffline() ||
        !CanClaimToday(profile))
        return std::nullopt;
    // Must be read before the marker is rewritten further down, since the chain day follows from
    // the previous claim.
    const int day = GetCurrentChainDay(profile);
    DailyReward reward = GetReward(day);
    const std::string context = DayContext(day);
    if (reward.gold > 0) {
        profile->gold += reward.gold;
        // Reported after the credit, so the event carries the new balance.
        AnalyticsTracker::TrackCurrencyEarned("gold", reward.gold, "daily_login", profile->gold);
        AnalyticsTracker::TrackRewardClaimed("daily_login", "Gold", "Gold", reward.gold, context);
        MissionTracker::OnEvent(MissionEvent::GoldGained, reward.gold);
    }
    if (reward.gems > 0) {
        profile->gems += reward.gems;
        AnalyticsTracker::TrackCurrencyEarned("gems", reward.gems, "daily_login", profile->gems);
        AnalyticsTracker::TrackRewardClaimed("daily_login", "Gems", "Gems", reward.gems, context);
    }
    if (reward.itemCount > 0 && reward.itemName == "HeroShard") {
        const int promised = reward.itemCount;
        // The returned record takes the granted count while the claim event keeps the promised
        // one: with 3 promised and 2 granted, the caller sees 2 and the event 3.
        reward.itemCount = GrantShards(*profile, promised);
        AnalyticsTracker::TrackRewardClaimed("daily_login", "HeroShard", "HeroShard", promised, context);
    } else if (reward.itemCount > 0 && reward.itemName == "EpicGear") {
        // Without an Epic template nothing is granted, and the record says so.
        reward.itemCount = GrantEpicGear(*profile) ? 1 : 0;
        if (reward.itemCount > 0) AnalyticsTracker::TrackRewardClaimed("daily_login", "Gear", "EpicGear", 1, context);
    } else if (reward.itemCount > 0 && !reward.itemName.empty()) {
        profile->AddItem(reward.itemName, reward.itemCount);
        AnalyticsTracker::TrackItemEarned(reward.itemName, reward.itemCount, "daily_login");
        AnalyticsTracker::TrackRewardClaimed("daily_login", "Item", reward.itemName, reward.itemCount, context);
    }
    profile->dailyLastClaimUtc = Clock::UtcNow().ToIso();
    // Stores the position in the chain, not a running total, so it stays between 1 and 7 as long
    // as the day read above does.
    profile->dailyClaimCount = day;
    // Follows the two writes above, because it copies the profile's new marker into the
    // preferences.
    SyncPrefsFromProfile(profile);
    // Saves when the claimed profile is the current player's; any other profile object is changed
    // in memory without a save.
    if (const auto backend = GameServices::ActiveBackend(); backend && GameServices::Player().get() == profile)
        (void)backend->SavePlayerProfile(GameServices::Player());
    return reward;
}

void DailyRewardManager::SyncPrefsFromProfile(const PlayerProfile* profile) {
    if (!profile) return;
    Prefs::SetString(PREF_LAST_CLAIM, profile->dailyLastClaimUtc);
    Prefs::SetInt(PREF_CLAIM_COUNT, profile->dailyClaimCount);
    Prefs::Save();
}

}  // namespace qv::legacy
