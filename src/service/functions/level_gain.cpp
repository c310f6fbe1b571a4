/*
 * Lets a function grant experience in several steps and report them as one gain, from the level
 * before the first grant to the level after the last.
 */
#include "service/functions/level_gain.h"

#include "core/profile/player_profile.h"
#include "economy/rules/player_level_data.h"

namespace qv::service {

// Build it before the first grant, because both levels start at the profile's present one.
LevelGain::LevelGain(PlayerProfile& profile, DateTime now)
    : _profile(profile), _now(now), _levels{profile.playerLevel, profile.playerLevel} {}

void LevelGain::Add(int64_t xp) {
    const PlayerLevelData* data = PlayerLevelDatabase::GetActive();
    if (!data || xp <= 0) return;
    const PlayerLevelUpSummary gained = PlayerLevelRules::GainXp(_profile, *data, xp, _now);
    _levels.newLevel = _profile.playerLevel;
    if (gained.combinedReward) _levels.combinedReward = gained.combinedReward;
}

std::optional<ServerLevelRewardSummary> LevelGain::Summary(std::string_view xpSource) const {
    return PlayerLevelRules::ServerSummary(_levels, _profile, xpSource);
}

}  // namespace qv::service
