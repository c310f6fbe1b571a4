// The server's authoritative copy of the player's economy and progression, as it comes over the wire.
// PlayerProfile::ApplyTrustedSnapshot merges it.
#pragma once

#include "base/record.h"
#include "core/profile/profile_records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Holds plain values and no rules apart from the retry test. Each number, flag and string starts
// at a default that a real value may equal, so a reader cannot tell from the field alone whether
// the server sent a 0 or nothing; dungeonProgressWeek is the exception with its own marker.
struct TrustedProfileSnapshot {
    // Starts false, so a snapshot that was never filled in reads as a failure and not as an
    // account with no gold.
    bool success = false;
    // Needs 64 bits: an int counts less than 25 days in milliseconds.
    int64_t serverUtcMs = 0;
    // Code that decides on a failure should use this and not errorMessage. The retry test compares
    // it with exact strings.
    std::string errorCode;
    // The retry test does not read this, so 0 here does not mean that a failure is final.
    int retryAfterMs = 0;
    int version = 0;
    std::vector<RetentionExperimentAssignment> retentionExperiments;
    // Balances are 64 bits wide, as in the CurrencyEarned event. Passing them through an int would
    // cut off large ones.
    int64_t gold = 0;
    int64_t gems = 0;
    int64_t progressionRevision = 0;
    int playerLevel = 0;
    int64_t experience = 0;
    int xpCurveVersion = 0;
    int maxEnergy = 0;
    int energy = 0;
    // The times ending in Utc are strings, unlike serverUtcMs, and start empty. Check for that
    // before parsing one.
    std::string lastEnergyRegenUtc;
    std::string lastEnergyRefillUtc;
    int energyRefillsToday = 0;
    bool tutorialEnergyRefillClaimed = false;
    std::vector<OwnedHeroData> ownedHeroes;
    std::vector<ItemStack> inventory;
    // These entries use the hero's display name in heroId, while ownedHeroes uses the asset name.
    // Matching the two lists directly by heroId would miss heroes whose names differ.
    std::vector<HeroShardCount> heroShards;
    // heroEquipment names these pieces by instanceId, so the two lists belong together. Taking one
    // without the other can leave slots that point at gear the player does not own.
    std::vector<OwnedGearData> ownedGear;
    std::vector<HeroEquipment> heroEquipment;
    std::vector<HeroSkillLevel> heroSkillLevels;
    std::vector<HeroLeaderLevel> heroLeaderLevels;
    // The profile has a field of the same name, where less than 2 makes StarterGearGranter wipe
    // all gear and 3 or more stops its online repair. The default 0 would fall in the wiping range
    // if it were copied there.
    int gearDataVersion = 0;
    std::vector<HeroTalentRank> heroTalentLevels;
    int talentDataVersion = 0;
    std::vector<std::string> clearedStages;
    std::vector<StageStarRecord> stageStars;
    bool factionCampaignEnabled = false;
    int factionOrders = 0;
    int maxFactionOrders = 0;
    // Starts at 0, so test it before dividing a waiting time by it.
    int factionOrderRegenSeconds = 0;
    std::string nextFactionOrderUtc;
    bool factionFirstVictoryTokenClaimed = false;
    bool factionWeeklyStage10TokenClaimed = false;
    std::string factionWeeklyId;
    std::string factionWeeklyResetUtc;
    // Starts at 0, while winsRequired in each FactionTokenProgress starts at 4. The two defaults
    // differ, so one cannot stand in for the other.
    int factionTokenWinsPerReward = 0;
    std::vector<FactionTokenProgress> factionTokenProgress;
    int legendaryPityCounter = 0;
    int roulettePityCounter = 0;
    bool rouletteFreeSpinUsed = false;
    int orrerySigilBalance = 0;
    int orreryRewardPolicyVersion = 0;
    int orreryEssenceBalance = 0;
    int focusEligibleHeroCount = 0;
    bool focusActive = false;
    int rouletteRotationCatalogVersion = 0;
    std::string rouletteRotationId;
    std::string rouletteRotationWeekId;
    std::string rouletteRotationName;
    std::string rouletteRotationStartsUtc;
    std::string rouletteRotationEndsUtc;
    // A second set of rotation fields with its own catalog version, ids and time window. Read a
    // rotation from one set only; mixing them could pair one rotation's name with the other's
    // dates.
    int rouletteRotationV2CatalogVersion = 0;
    std::string rouletteRotationV2Id;
    std::string rouletteRotationV2WeekId;
    std::string rouletteRotationV2Name;
    std::string rouletteRotationV2StartsUtc;
    std::string rouletteRotationV2EndsUtc;
    int rouletteRotationV2FocusEligibleHeroCount = 0;
    bool rouletteRotationV2FocusActive = false;
    // An offer's offerId, cost and reward fields reappear in LocalOrreryEssenceExchangeRecord,
    // which also keeps a catalogVersion, since an id alone does not say which catalog its price
    // came from.
    std::vector<OrreryEssenceOffer> orreryEssenceCatalog;
    std::string orrerySigilWeekId;
    int orrerySigilsGrantedThisWeek = 0;
    int orrerySigilWeeklyLimit = 0;
    bool nextDailyBundleGrantsOrrerySigil = false;
    std::string rouletteFocusHeroId;
    int rouletteFocusProgress = 0;
    // A goal of 0 is the default, so a progress bar must test it before dividing. The same holds
    // for orreryContractGoal.
    int rouletteFocusGoal = 0;
    int rouletteFocusClaimsAvailable = 0;
    std::string orreryContractId;
    std::string orreryContractHeroId;
    std::string orreryContractHeroName;
    int orreryContractProgress = 0;
    int orreryContractGoal = 0;
    bool orreryContractCompleted = false;
    bool orreryContractRepeatable = false;
    int orreryContractRewardsGranted = 0;
    int orreryContractRewardShards = 0;
    std::string dailyMarketLastRefreshUtc;
    // A seed of 0 looks the same as one that was never set.
    int dailyMarketSeed = 0;
    std::vector<std::string> dailyMarketPurchasedOfferIds;
    std::string dailyMarketFreeRewardKey;
    int dailyMarketFreeRewardAmount = 0;
    bool dailyMarketFreeRewardClaimed = false;
    bool shopTutorialChestClaimed = false;
    int daily7DayCurrentDay = 0;
    int daily7DayLastClaimedDay = 0;
    std::string daily7DayLastLoginUtc;
    int daily30DayCurrentDay = 0;
    int daily30DayLastClaimedDay = 0;
    std::string daily30DayLastLoginUtc;
    // Each entry carries its progress and its claimed flag together. Merging only the progress
    // could show a reward that was already taken as open.
    std::vector<MissionProgress> missionProgress;
    std::string lastDailyResetUtc;
    bool dailyBundleClaimed = false;
    std::string dailyBundleLastClaimUtc;
    int battlePassXp = 0;
    // Free and premium tiers are separate lists, so one tier number, say 4, can stand in both.
    // Look it up in the list of the track in question.
    std::vector<int> claimedFreeTiers;
    std::vector<int> claimedPremiumTiers;
    std::vector<std::string> claimedChapterStarRewards;
    std::vector<std::string> claimedBossStarRewards;
    bool firstPurchaseBonusClaimed = false;
    std::string welcomeOfferStartUtc;
    std::string welcomeOfferV3StartUtc;
    bool welcomeOfferPurchased = false;
    int welcomeChoiceVersion = 0;
    int welcomeOfferContractVersion = 0;
    int welcomeHeroStarFloor = 0;
    bool welcomeHeroChoicePending = false;
    std::string welcomeHeroChoiceHeroId;
    // The fields of this offer repeat those of the welcome offer but are stored apart, so a change
    // to one group leaves the other as it was.
    std::string ruvavirAscensionOfferStartUtc;
    bool ruvavirAscensionOfferPurchased = false;
    int ruvavirAscensionChoiceVersion = 0;
    int ruvavirAscensionOfferContractVersion = 0;
    int ruvavirAscensionHeroStarFloor = 0;
    bool ruvavirAscensionHeroChoicePending = false;
    std::string ruvavirAscensionHeroChoiceHeroId;
    bool forgePackPurchased = false;
    bool completeRarePackPurchased = false;
    bool completeEpicPackPurchased = false;
    bool completeLegendaryPackPurchased = false;
    bool ruvoPackPurchased = false;
    bool dizaPackPurchased = false;
    bool seraphinePackPurchased = false;
    bool vazadaPackPurchased = false;
    bool factionHumansPackPurchased = false;
    bool factionUndeadPackPurchased = false;
    bool factionElvesPackPurchased = false;
    bool factionDwarvesPackPurchased = false;
    bool hyperdrivePackPurchased = false;
    // Starts at the lowest int and not at 0, which leaves 0 free as a week number. Compare with
    // kNoWeek before any arithmetic: subtracting even 1 from it overflows.
    int dungeonProgressWeek = kNoWeek;
    int dungeonEarnedStars = 0;
    int sunkenSunDungeonEarnedStars = 0;
    std::vector<std::string> dungeonClearedStages;
    std::vector<StageStarRecord> dungeonStageStars;
    // Kept apart from claimedPremiumTiers: an empty list there does not show that the premium pass
    // is missing.
    bool battlePassPremium = false;
    std::string battlePassSeasonId;
    std::string errorMessage;

    // Whether this snapshot's error code says that asking again may succeed.
    bool IsRetryableFailure() const;

    // Names every field above in the order of declaration. Nothing in the struct itself ties the
    // two lists together, so a field that is added, renamed or removed has to be changed here too.
    QV_RECORD(success, serverUtcMs, errorCode, retryAfterMs, version, retentionExperiments, gold, gems,
              progressionRevision, playerLevel, experience, xpCurveVersion, maxEnergy, energy, lastEnergyRegenUtc,
              lastEnergyRefillUtc, energyRefillsToday, tutorialEnergyRefillClaimed, ownedHeroes, inventory, heroShards,
              ownedGear, heroEquipment, heroSkillLevels, heroLeaderLevels, gearDataVersion, heroTalentLevels,
              talentDataVersion, clearedStages, stageStars, factionCampaignEnabled, factionOrders, maxFactionOrders,
              factionOrderRegenSeconds, nextFactionOrderUtc, factionFirstVictoryTokenClaimed,
              factionWeeklyStage10TokenClaimed, factionWeeklyId, factionWeeklyResetUtc, factionTokenWinsPerReward,
              factionTokenProgress, legendaryPityCounter, roulettePityCounter, rouletteFreeSpinUsed, orrerySigilBalance,
              orreryRewardPolicyVersion, orreryEssenceBalance, focusEligibleHeroCount, focusActive,
              rouletteRotationCatalogVersion, rouletteRotationId, rouletteRotationWeekId, rouletteRotationName,
              rouletteRotationStartsUtc, rouletteRotationEndsUtc, rouletteRotationV2CatalogVersion,
              rouletteRotationV2Id, rouletteRotationV2WeekId, rouletteRotationV2Name, rouletteRotationV2StartsUtc,
              rouletteRotationV2EndsUtc, rouletteRotationV2FocusEligibleHeroCount, rouletteRotationV2FocusActive,
              orreryEssenceCatalog, orrerySigilWeekId, orrerySigilsGrantedThisWeek, orrerySigilWeeklyLimit,
              nextDailyBundleGrantsOrrerySigil, rouletteFocusHeroId, rouletteFocusProgress, rouletteFocusGoal,
              rouletteFocusClaimsAvailable, orreryContractId, orreryContractHeroId, orreryContractHeroName,
              orreryContractProgress, orreryContractGoal, orreryContractCompleted, orreryContractRepeatable,
              orreryContractRewardsGranted, orreryContractRewardShards, dailyMarketLastRefreshUtc, dailyMarketSeed,
              dailyMarketPurchasedOfferIds, dailyMarketFreeRewardKey, dailyMarketFreeRewardAmount,
              dailyMarketFreeRewardClaimed, shopTutorialChestClaimed, daily7DayCurrentDay, daily7DayLastClaimedDay,
              daily7DayLastLoginUtc, daily30DayCurrentDay, daily30DayLastClaimedDay, daily30DayLastLoginUtc,
              missionProgress, lastDailyResetUtc, dailyBundleClaimed, dailyBundleLastClaimUtc, battlePassXp,
              claimedFreeTiers, claimedPremiumTiers, claimedChapterStarRewards, claimedBossStarRewards,
              firstPurchaseBonusClaimed, welcomeOfferStartUtc, welcomeOfferV3StartUtc, welcomeOfferPurchased,
              welcomeChoiceVersion, welcomeOfferContractVersion, welcomeHeroStarFloor, welcomeHeroChoicePending,
              welcomeHeroChoiceHeroId, ruvavirAscensionOfferStartUtc, ruvavirAscensionOfferPurchased,
              ruvavirAscensionChoiceVersion, ruvavirAscensionOfferContractVersion, ruvavirAscensionHeroStarFloor,
              ruvavirAscensionHeroChoicePending, ruvavirAscensionHeroChoiceHeroId, forgePackPurchased,
              completeRarePackPurchased, completeEpicPackPurchased, completeLegendaryPackPurchased, ruvoPackPurchased,
              dizaPackPurchased, seraphinePackPurchased, vazadaPackPurchased, factionHumansPackPurchased,
              factionUndeadPackPurchased, factionElvesPackPurchased, factionDwarvesPackPurchased,
              hyperdrivePackPurchased, dungeonProgressWeek, dungeonEarnedStars, sunkenSunDungeonEarnedStars,
              dungeonClearedStages, dungeonStageStars, battlePassPremium, battlePassSeasonId, errorMessage)
};

}  // namespace qv
