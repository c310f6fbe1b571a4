// A guild raid boss as it is authored: its shared pool, phases, rewards and calendar, with a normal and a hard value
// for whatever differs by difficulty. Art is held as catalogue keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/record.h"
#include "core/enums.h"
#include "raid/raid_difficulty.h"

namespace qv {

struct ChapterData;

// Selects what a boss ability does when it fires. A new value also needs a case in the switches of
// Execute and RunMechanic, or it would fire without being counted or having an effect.
QV_ENUM(RaidMechanic, None, InfernalExecution, HealBlock, EnrageAoE, AttackUpSelf, CleanseSelf);

// Turns are the boss's own, counted from the start of the phase.
struct RaidAbility {
    RaidMechanic mechanic = RaidMechanic::None;
    std::string telegraphText;
    int triggerEveryNTurns = 3;
    int firstTurnOffset = 2;
    int telegraphLeadTurns = 1;
    // Its meaning depends on the mechanic: the ability is handed to the damage formula of
    // EnrageAoE and to the buff strength of AttackUpSelf. HealBlock applies a fixed magnitude of
    // 1, and InfernalExecution and CleanseSelf take no ability values at all.
    float magnitude = 1.5f;
    int durationTurns = 2;

    // Compares field by field, so two abilities authored alike are equal even when they sit in
    // different phases. The magnitude must match exactly.
    bool operator==(const RaidAbility&) const = default;

    // The fields are named by hand, so one added above must be added here too.
    QV_RECORD(mechanic, telegraphText, triggerEveryNTurns, firstTurnOffset, telegraphLeadTurns, magnitude,
              durationTurns)
};

// List phases from the highest hpThreshold to the lowest, because the lookup walks backwards from
// the end. The first phase is the fallback for any fraction that no later phase accepts.
struct RaidPhase {
    std::string name = "Phase";
    // The phase applies while the pool's fraction is at or below this.
    float hpThreshold = 1;
    // A factor of 1 is neutral, so a phase need only author the multipliers it changes.
    float attackMultiplier = 1;
    float defenseMultiplier = 1;
    float speedMultiplier = 1;
    Color bossTint = kWhite;
    std::string phaseBanner;
    std::vector<RaidAbility> abilities;

    QV_RECORD(name, hpThreshold, attackMultiplier, defenseMultiplier, speedMultiplier, bossTint, phaseBanner, abilities)
};

struct RaidItemReward {
    ItemCategory category = ItemCategory::RelicShardEpic;
    int amount = 1;

    QV_RECORD(category, amount)
};

// Tiers belong in rising order of damageThreshold, since HighestTierForDamage keeps the last one
// that qualifies.
struct RaidRewardTier {
    std::string label = "Tier";
    // One player's damage over a whole cycle.
    int64_t damageThreshold = 1'000'000;
    int gold = 0;
    std::vector<RaidItemReward> items;
    int duzororShards = 0;
    std::string featuredHeroId;
    int featuredHeroShards = 0;

    QV_RECORD(label, damageThreshold, gold, items, duzororShards, featuredHeroId, featuredHeroShards)
};

// Fields without a prefix hold the normal values and those with "hard" their counterparts. Read
// them through the getters ending in "For", which choose the side and apply the floor; a direct
// read skips both. Some values have one side only: the shard bonus is shared by both difficulties,
// and the featured hero of the kill bonus exists on hard alone.
struct RaidBossDefinition {
    std::string raidId = "InfernalTitan";
    std::string displayName = "Duzezo, the Gloam Devourer";
    std::string title = "Titan of the Burning Dark";
    std::string loreDescription =
        "Sealed beneath the ninth gloam, the Devourer stirs as the relics awaken. No single champion can fell it — "
        "only a guild united may drag the Titan back into the dark.";
    std::string portrait;
    std::string battlePrefab;
    Element element = Element::Fire;
    // A plain pointer that owns nothing: the chapter must outlive this definition. Null means no
    // chapter is set.
    const ChapterData* backgroundChapter = nullptr;
    Color backgroundTint{1, 0.55f, 0.45f, 1};
    std::vector<std::string> battleParallaxLayers;
    std::vector<float> battleParallaxSpeeds;

    int64_t maxPoolHP = 72'000'000;
    // Has no getter, so a reader must choose between this and the hard count itself. At the
    // defaults, 72 million over 14 players is about 5.1 million each, and 90 million over 18 is 5
    // million on hard.
    int targetContributorCount = 14;
    int64_t attemptDamageCap = 10'000'000;
    // At the defaults one player reaches this with two attempts at the full attempt cap, 2 x 10
    // million. On hard, 30 million over 12 million takes three.
    int64_t personalCycleDamageCap = 20'000'000;
    int attack = 10'200;
    int defense = 1'850;
    int speed = 125;
    int attemptTurnLimit = 15;
    std::vector<RaidPhase> phases;
    std::vector<RaidRewardTier> rewardTiers;
    int killBonusGold = 50'000;
    std::vector<RaidItemReward> killBonusItems;
    int killBonusDuzororShards = 2;

    int64_t hardMaxPoolHP = 90'000'000;
    int hardTargetContributorCount = 18;
    int64_t hardAttemptDamageCap = 12'000'000;
    int64_t hardPersonalCycleDamageCap = 30'000'000;
    int hardAttack = 12'450;
    int hardDefense = 2'310;
    int hardSpeed = 135;
    int hardAttemptTurnLimit = 15;
    Color hardBackgroundTint{0.62f, 0.2f, 0.24f, 1};
    std::vector<RaidRewardTier> hardRewardTiers;
    int hardKillBonusGold = 160'000;
    std::vector<RaidItemReward> hardKillBonusItems;
    std::string hardKillBonusFeaturedHeroId;
    int hardKillBonusFeaturedHeroShards = 0;
    int hardGuildXpOnDefeat = 1'600;

    int guildXpOnDefeat = 1'000;
    // Fractions of an hour are allowed: 0.5 becomes 1,800 seconds in the getters below.
    float prepHours = 24;
    float activeHours = 24;
    float cooldownHours = 24;
    // No preparation, no cooldown, and an active window that never ends.
    bool testBypassTimers = false;

    // Pool, caps, attack, speed and turn limit come back as at least 1, even if authored as zero
    // or less. Defense, gold, shards and guild XP come back as at least 0.
    int64_t MaxPoolHPFor(RaidDifficulty difficulty) const;
    int64_t AttemptDamageCapFor(RaidDifficulty difficulty) const;
    int64_t PersonalCycleDamageCapFor(RaidDifficulty difficulty) const;
    int AttackFor(RaidDifficulty difficulty) const;
    int DefenseFor(RaidDifficulty difficulty) const;
    int SpeedFor(RaidDifficulty difficulty) const;
    int AttemptTurnLimitFor(RaidDifficulty difficulty) const;
    Color BackgroundTintFor(RaidDifficulty difficulty) const;
    // The reference points into this definition, so it holds only while the definition lives and
    // its list is left unchanged.
    const std::vector<RaidRewardTier>& RewardTiersFor(RaidDifficulty difficulty) const;
    int KillBonusGoldFor(RaidDifficulty difficulty) const;
    const std::vector<RaidItemReward>& KillBonusItemsFor(RaidDifficulty difficulty) const;
    // Gives the same amount for both difficulties; the parameter is ignored.
    int KillBonusDuzororShardsFor(RaidDifficulty difficulty) const;
    std::string KillBonusFeaturedHeroIdFor(RaidDifficulty difficulty) const;
    int KillBonusFeaturedHeroShardsFor(RaidDifficulty difficulty) const;
    int GuildXpFor(RaidDifficulty difficulty) const;

    double ActiveWindowSeconds() const;
    double PrepWindowSeconds() const;
    double CooldownSeconds() const;

    // Null and -1 for a boss without phases.
    const RaidPhase* GetPhaseForHpFraction(float fraction) const;
    int GetPhaseIndexForHpFraction(float fraction) const;
    // Both read the normal tiers, whatever the raid's difficulty.
    const RaidRewardTier* HighestTierForDamage(int64_t damage) const;
    int TiersUnlockedForDamage(int64_t damage) const;

    QV_RECORD(raidId, displayName, title, loreDescription, portrait, battlePrefab, element, backgroundChapter,
              backgroundTint, battleParallaxLayers, battleParallaxSpeeds, maxPoolHP, targetContributorCount,
              attemptDamageCap, personalCycleDamageCap, attack, defense, speed, attemptTurnLimit, phases, rewardTiers,
              killBonusGold, killBonusItems, killBonusDuzororShards, hardMaxPoolHP, hardTargetContributorCount,
              hardAttemptDamageCap, hardPersonalCycleDamageCap, hardAttack, hardDefense, hardSpeed,
              hardAttemptTurnLimit, hardBackgroundTint, hardRewardTiers, hardKillBonusGold, hardKillBonusItems,
              hardKillBonusFeaturedHeroId, hardKillBonusFeaturedHeroShards, hardGuildXpOnDefeat, guildXpOnDefeat,
              prepHours, activeHours, cooldownHours, testBypassTimers)
};

}  // namespace qv
