/*
 * Turns experience into account levels and pays each level's reward straight into the profile.
 * GainXp adds the amount and hands over to GainLevels, which takes one level at a time, applies
 * its reward and folds it into a summary. The profile is changed on the way, so the summary and
 * ServerSummary only report what was paid and must not be applied again.
 */
#include "economy/rules/player_level_rules.h"

#include "base/math.h"
#include "core/profile/player_profile.h"
#include "core/records/reward_records.h"

namespace qv::PlayerLevelRules {
namespace {

// Switches off the energy increase and the full refill, which a default reward would bring.
PlayerLevelReward EmptyReward(int level) { return {.level = level, .maxEnergyIncrease = 0, .fullRefill = false}; }

void ApplyReward(PlayerProfile& profile, const PlayerLevelReward& reward, DateTime now) {
    profile.gold += std::max(0, reward.gold);
    profile.gems += std::max(0, reward.gems);
    const int headroom = std::max(0, reward.maxEnergyIncrease);
    profile.maxEnergy = SaturatingAdd(profile.maxEnergy, headroom);
    // Energy rises along with the cap: 10 of 30 with an increase of 2 becomes 12 of 32.
    profile.energy = SaturatingAdd(profile.energy, headroom);
    // Only ever raises energy, so a bar above the cap keeps its surplus.
    if (reward.fullRefill) profile.energy = std::max(profile.energy, profile.maxEnergy);
    if (reward.HasItem()) profile.AddItem(reward.itemKey, reward.itemAmount);
    profile.lastEnergyRegenUtc = now.ToIso();
}

// Amounts add up, while the level is the latest one. A reward without an item leaves the item
// shown so far.
void Fold(std::optional<PlayerLevelReward>& combined, const PlayerLevelReward& reward) {
    if (!combined) combined = EmptyReward(reward.level);
    combined->level = reward.level;
    combined->gold += reward.gold;
    combined->gems += reward.gems;
    combined->maxEnergyIncrease += reward.maxEnergyIncrease;
    combined->fullRefill = combined->fullRefill || reward.fullRefill;
    if (!reward.HasItem()) return;
    // The same item adds up, 3 and 2 to 5; a different one replaces both key and amount.
    combined->itemAmount = reward.itemAmount + (combined->itemKey == reward.itemKey ? combined->itemAmount : 0);
    combined->itemKey = reward.itemKey;
}

}  // namespace

// The full cost of the current level, without taking off the experience held. A cost below 1
// counts as no next level, so a curve with such numbers cannot hand out levels for nothing.
std::optional<int64_t> XpNeeded(const PlayerLevelData& data, const PlayerProfile& profile) {
    const int64_t need = data.XpToNext(profile.playerLevel, profile.xpCurveVersion);
    if (need < 1 || need == PlayerLevelData::kNoNextLevel) return std::nullopt;
    return need;
}

PlayerLevelUpSummary GainLevels(PlayerProfile& profile, const PlayerLevelData& data, DateTime now,
                                const LevelReached& reached) {
    PlayerLevelUpSummary summary{.previousLevel = profile.playerLevel};
    // The cost is asked for again after each level because it depends on the level. With the
    // default curve, 1200 experience at level 1 pays 510 for level 2 and leaves 690, short of the
    // 1040 for level 3.
    for (auto need = XpNeeded(data, profile); need && profile.experience >= *need; need = XpNeeded(data, profile)) {
        profile.experience -= *need;
        const int level = ++profile.playerLevel;
        const PlayerLevelReward* reward = data.GetReward(level);
        if (reward) {
            ApplyReward(profile, *reward, now);
            Fold(summary.combinedReward, *reward);
        }
        // Called once the level and its reward are in the profile, and also for a level without a
        // reward.
        if (reached) reached(level, reward);
    }
    // Experience left over at the highest level has nothing to pay for and is dropped.
    if (profile.playerLevel >= data.maxLevel) profile.experience = 0;
    summary.newLevel = profile.playerLevel;
    return summary;
}

PlayerLevelUpSummary GainXp(PlayerProfile& profile, const PlayerLevelData& data, int64_t amount, DateTime now,
                            const LevelReached& reached) {
    if (profile.playerLevel >= data.maxLevel) return {profile.playerLevel, profile.playerLevel};
    if (amount > 0) {
        // Adds no more than still fits, so a huge amount stops at the largest value instead of
        // overflowing.
        profile.experience +=
            std::min(amount, std::numeric_limits<int64_t>::max() - std::max<int64_t>(0, profile.experience));
    }
    return GainLevels(profile, data, now, reached);
}

std::optional<ServerLevelRewardSummary> ServerSummary(const PlayerLevelUpSummary& summary, const PlayerProfile& profile,
                                                      std::string_view xpSource) {
    if (summary.LevelsGained() < 1) return std::nullopt;
    // Levels gained without any reward are reported with zeros.
    const PlayerLevelReward reward = summary.combinedReward.value_or(EmptyReward(summary.newLevel));
    return ServerLevelRewardSummary{.previousLevel = summary.previousLevel,
                                    .newLevel = summary.newLevel,
                                    .levelsGained = summary.LevelsGained(),
                                    .gold = reward.gold,
                                    .gems = reward.gems,
                                    .maxEnergyIncrease = reward.maxEnergyIncrease,
                                    .fullRefill = reward.fullRefill,
                                    .itemKey = reward.itemKey,
                                    .itemAmount = reward.itemAmount,
                                    .xpCurveVersion = PlayerLevelData::NormalizeCurveVersion(profile.xpCurveVersion),
                                    .xpSource = std::string(xpSource)};
}

}  // namespace qv::PlayerLevelRules
