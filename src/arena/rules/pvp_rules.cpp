/*
 * Applies the daily attack reset and the rating formula itself, and passes team power, hero power
 * and gear to ArenaPowerModelV2.
 */
#include "arena/rules/pvp_rules.h"

#include <cmath>

#include "base/math.h"
#include "core/power/arena_power_model_v2.h"
#include "core/profile/player_profile.h"

namespace qv {

bool PvPRules::ResetDailyAttacksIfNewDay(PlayerProfile& profile, DateTime utcNow) {
    const DateTime today = utcNow.Date();
    // A missing or unreadable date counts as the earliest one and causes a reset. A stored date
    // later than today, as after a clock was set back, does not.
    if (DateTime::Parse(profile.pvpLastAttackResetUtc).value_or(DateTime::Min()) >= today) return false;
    profile.pvpDailyAttacks = MAX_DAILY_ATTACKS;
    profile.arenaRefillsToday = 0;
    profile.pvpLastAttackResetUtc = today.ToIso();
    return true;
}

int PvPRules::RatingDelta(int rating, int opponentRating, bool won) {
    // Widening to 64 bits first keeps the difference of extreme ratings from overflowing.
    const float gap = static_cast<float>(int64_t{opponentRating} - rating);
    // Equal ratings expect 0.5, so a win gives 32 * 0.5 = 16 and a loss -16. Beating an opponent
    // rated 400 higher, with 1 / 11 expected, gives 29.
    const float expected = 1.0f / (std::pow(10.0f, gap / 400.0f) + 1.0f);
    return RoundToInt(RATING_K_FACTOR * ((won ? 1.0f : 0.0f) - expected));
}

int PvPRules::ComputePlayerDefensePower(const PlayerProfile& profile) {
    return ArenaPowerModelV2::ComputeOwnedTeamPower(profile.pvpDefenseTeam, profile);
}

int PvPRules::ComputeHeroPower(const HeroData* hero, int level, int stars, const HeroGearBonusSnapshot& gear) {
    if (!hero) return 0;
    const auto bp = ArenaPowerModelV2::QuantizeBp;
    return ArenaPowerModelV2::ComputeHeroPower(
        {hero, level, stars, {bp(gear.hpPct), bp(gear.atkPct), bp(gear.defPct), bp(gear.spdPct)}});
}

HeroGearBonusSnapshot PvPRules::BuildGearBonusSnapshot(const PlayerProfile& profile, std::string_view heroId) {
    if (heroId.empty()) return {};
    return ArenaPowerModelV2::BuildOwnedGearSnapshot(profile, std::string(heroId));
}

}  // namespace qv
