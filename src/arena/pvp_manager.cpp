/*
 * Applies battle results and the daily attack limit to a profile, and mirrors the arena counters
 * in the preference store. ApplyMatchResult works out the rating change, books it, saves through
 * the backend and then writes the mirror; MergePrefsIntoProfile reads the mirror back. With a
 * server, the profile and the preferences are left untouched and just the computed values are
 * returned.
 */
#include "arena/pvp_manager.h"

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/math.h"
#include "core/profile/player_profile.h"
#include "platform/prefs.h"

namespace qv {
namespace {

constexpr const char* PREF_RATING = "pvp_rating";
constexpr const char* PREF_WINS = "pvp_wins";
constexpr const char* PREF_LOSSES = "pvp_losses";
constexpr const char* PREF_ATTACKS = "pvp_daily_attacks";
constexpr const char* PREF_LAST_CLAIM = "pvp_last_daily_claim";
constexpr const char* PREF_LAST_RESET = "pvp_last_attack_reset";

// Takes the stored stamp when the profile has none or an earlier one. True when it did.
bool MergeLaterStamp(const char* key, std::string& stamp) {
    const std::string stored = Prefs::GetString(key);
    const std::optional<DateTime> storedTime = DateTime::Parse(stored);
    const std::optional<DateTime> ownTime = DateTime::Parse(stamp);
    // An unreadable stored stamp is ignored, and an unreadable stamp already in the profile is
    // kept, as the two cannot be compared.
    if (!storedTime || !(stamp.empty() || (ownTime && *storedTime > *ownTime))) return false;
    stamp = stored;
    return true;
}

}  // namespace

void PvPManager::RefreshDailyAttacks(PlayerProfile& profile) {
    if (GameServices::IsOffline()) ResetDailyAttacksIfNewDay(profile, Clock::UtcNow());
}

bool PvPManager::HasAttacksRemaining(PlayerProfile& profile) {
    RefreshDailyAttacks(profile);
    return profile.pvpDailyAttacks > 0;
}

int PvPManager::MaxDailyAttacksToday(const PlayerProfile* profile) {
    // The profile can raise the limit above MAX_DAILY_ATTACKS but not lower it.
    return std::max(MAX_DAILY_ATTACKS, profile ? profile->pvpMaxDailyAttacks : 0);
}

int PvPManager::ApplyMatchResult(const std::shared_ptr<PlayerProfile>& profile, int opponentRating, bool playerWon) {
    if (!profile) return 0;
    const int delta = RatingDelta(profile->pvpRating, opponentRating, playerWon);
    if (!GameServices::IsOffline()) return delta;

    int& tally = playerWon ? profile->pvpWins : profile->pvpLosses;
    tally = SaturatingAdd(tally, 1);
    // Rating stops at 0: 10 with a change of -16 gives 0, not -6.
    profile->pvpRating = std::max(0, SaturatingAdd(profile->pvpRating, delta));
    // Takes one attack without going below 0: 3 becomes 2, while 0 is lifted to 1 and ends at 0
    // again.
    profile->pvpDailyAttacks = std::max(1, profile->pvpDailyAttacks) - 1;
    GameServices::ActiveBackend()->SavePlayerProfile(profile);
    SyncPvpStateToPrefs(*profile);
    return delta;
}

void PvPManager::SyncPvpStateToPrefs(const PlayerProfile& profile) {
    if (!GameServices::IsOffline()) return;
    Prefs::SetInt(PREF_RATING, profile.pvpRating);
    Prefs::SetInt(PREF_WINS, profile.pvpWins);
    Prefs::SetInt(PREF_LOSSES, profile.pvpLosses);
    Prefs::SetInt(PREF_ATTACKS, profile.pvpDailyAttacks);
    Prefs::SetString(PREF_LAST_CLAIM, profile.pvpLastDailyClaimUtc);
    Prefs::SetString(PREF_LAST_RESET, profile.pvpLastAttackResetUtc);
    Prefs::Save();
}

void PvPManager::MergePrefsIntoProfile(PlayerProfile& profile) {
    if (!GameServices::IsOffline()) return;
    // The counter itself is the default, so a missing key changes nothing.
    const auto raise = [](int& counter, const char* key) { counter = std::max(counter, Prefs::GetInt(key, counter)); };
    raise(profile.pvpRating, PREF_RATING);
    raise(profile.pvpWins, PREF_WINS);
    raise(profile.pvpLosses, PREF_LOSSES);
    // Attacks left fall during a day, so taking the higher count would give back spent ones. The
    // stored count is therefore adopted only along with a later reset stamp.
    if (MergeLaterStamp(PREF_LAST_RESET, profile.pvpLastAttackResetUtc)) {
        profile.pvpDailyAttacks = Prefs::GetInt(PREF_ATTACKS, profile.pvpDailyAttacks);
    }
    MergeLaterStamp(PREF_LAST_CLAIM, profile.pvpLastDailyClaimUtc);
}

}  // namespace qv
