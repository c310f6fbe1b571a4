/*
 * Turns a boss's authored values into the ones a fight or reward screen asks for. Difficulty
 * lookups share one helper that chooses between the normal and hard field, and numeric results are
 * then raised to a floor. Time windows are converted from hours to seconds, while phase and tier
 * lookups scan the authored lists in their stored order. Nothing here changes the definition, so
 * the methods can be called in any order.
 */
#include "raid/raid_boss_definition.h"

#include "base/collections.h"

namespace qv {
namespace {

constexpr double kSecondsPerHour = 3600;

// Returns a reference to one of its own arguments. A getter that passes the reference on must
// therefore hand in members, never temporaries.
template <class T>
const T& Pick(RaidDifficulty difficulty, const T& normal, const T& hard) {
    return difficulty == RaidDifficulty::Hard ? hard : normal;
}

}  // namespace

int64_t RaidBossDefinition::MaxPoolHPFor(RaidDifficulty difficulty) const {
    // The explicit int64_t gives the literal 1 and the picked field one type, which std::max
    // needs.
    return std::max<int64_t>(1, Pick(difficulty, maxPoolHP, hardMaxPoolHP));
}

int64_t RaidBossDefinition::AttemptDamageCapFor(RaidDifficulty difficulty) const {
    return std::max<int64_t>(1, Pick(difficulty, attemptDamageCap, hardAttemptDamageCap));
}

int64_t RaidBossDefinition::PersonalCycleDamageCapFor(RaidDifficulty difficulty) const {
    return std::max<int64_t>(1, Pick(difficulty, personalCycleDamageCap, hardPersonalCycleDamageCap));
}

int RaidBossDefinition::AttackFor(RaidDifficulty difficulty) const {
    return std::max(1, Pick(difficulty, attack, hardAttack));
}

int RaidBossDefinition::DefenseFor(RaidDifficulty difficulty) const {
    // Zero defense is a legal value, whereas attack and speed stop at 1.
    return std::max(0, Pick(difficulty, defense, hardDefense));
}

int RaidBossDefinition::SpeedFor(RaidDifficulty difficulty) const {
    return std::max(1, Pick(difficulty, speed, hardSpeed));
}

int RaidBossDefinition::AttemptTurnLimitFor(RaidDifficulty difficulty) const {
    return std::max(1, Pick(difficulty, attemptTurnLimit, hardAttemptTurnLimit));
}

Color RaidBossDefinition::BackgroundTintFor(RaidDifficulty difficulty) const {
    return Pick(difficulty, backgroundTint, hardBackgroundTint);
}

const std::vector<RaidRewardTier>& RaidBossDefinition::RewardTiersFor(RaidDifficulty difficulty) const {
    return Pick(difficulty, rewardTiers, hardRewardTiers);
}

int RaidBossDefinition::KillBonusGoldFor(RaidDifficulty difficulty) const {
    return std::max(0, Pick(difficulty, killBonusGold, hardKillBonusGold));
}

const std::vector<RaidItemReward>& RaidBossDefinition::KillBonusItemsFor(RaidDifficulty difficulty) const {
    return Pick(difficulty, killBonusItems, hardKillBonusItems);
}

int RaidBossDefinition::KillBonusDuzororShardsFor(RaidDifficulty) const { return std::max(0, killBonusDuzororShards); }

std::string RaidBossDefinition::KillBonusFeaturedHeroIdFor(RaidDifficulty difficulty) const {
    // The normal side is a temporary string, so the result is copied out by value before that
    // temporary dies at the end of the statement.
    return Pick(difficulty, std::string(), hardKillBonusFeaturedHeroId);
}

int RaidBossDefinition::KillBonusFeaturedHeroShardsFor(RaidDifficulty difficulty) const {
    return std::max(0, Pick(difficulty, 0, hardKillBonusFeaturedHeroShards));
}

int RaidBossDefinition::GuildXpFor(RaidDifficulty difficulty) const {
    return std::max(0, Pick(difficulty, guildXpOnDefeat, hardGuildXpOnDefeat));
}

double RaidBossDefinition::ActiveWindowSeconds() const {
    // The bypass value is the largest finite double, so ordinary comparisons still work on it.
    // Otherwise 24 hours give 86,400 seconds.
    return testBypassTimers ? std::numeric_limits<double>::max() : activeHours * kSecondsPerHour;
}

double RaidBossDefinition::PrepWindowSeconds() const { return testBypassTimers ? 0 : prepHours * kSecondsPerHour; }

double RaidBossDefinition::CooldownSeconds() const { return testBypassTimers ? 0 : cooldownHours * kSecondsPerHour; }

const RaidPhase* RaidBossDefinition::GetPhaseForHpFraction(float fraction) const {
    // The empty check comes first because the index is -1 without phases.
    return phases.empty() ? nullptr : &phases[GetPhaseIndexForHpFraction(fraction)];
}

int RaidBossDefinition::GetPhaseIndexForHpFraction(float fraction) const {
    // Scans from the last phase back and takes the first match, so thresholds must fall along the
    // list. With 1, 0.5 and 0.25, a fraction of 0.2 gives index 2, exactly 0.5 gives 1, and 0.8
    // falls through to 0. The threshold of phase 0 is not read.
    for (int index = Count(phases) - 1; index > 0; --index) {
        if (fraction <= phases[index].hpThreshold) return index;
    }
    return phases.empty() ? -1 : 0;
}

const RaidRewardTier* RaidBossDefinition::HighestTierForDamage(int64_t damage) const {
    const RaidRewardTier* highest = nullptr;
    for (const RaidRewardTier& tier : rewardTiers) {
        // Keeps the last tier that qualifies, not the one with the largest threshold, so tiers
        // must be listed in rising order. With 1, 5 and 10 million, 6 million damage gives the
        // second tier; 500,000 gives null.
        if (tier.damageThreshold <= damage) highest = &tier;
    }
    return highest;
}

int RaidBossDefinition::TiersUnlockedForDamage(int64_t damage) const {
    // A plain count, so the order of the tiers doesn't matter here: 6 million against 1, 5 and 10
    // million gives 2.
    return CountIf(rewardTiers, [&](const RaidRewardTier& tier) { return tier.damageThreshold <= damage; });
}

}  // namespace qv
