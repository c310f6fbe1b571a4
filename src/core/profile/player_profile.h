// The one persisted state of a player. Field names are its JSON keys; a time stamp is ISO 8601 UTC text, empty for
// "never". The operations change only memory (and the shard cache): saving is up to the caller.
#pragma once

#include "base/date_time.h"
#include "base/record.h"
#include "core/profile/profile_records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct TrustedProfileSnapshot;

struct PlayerProfile {
    // Identity and experiments
    std::string playerId;
    std::string displayName;
    std::vector<RetentionExperimentAssignment> retentionExperiments;

    // Level and currencies
    int playerLevel = 1;
    int64_t experience = 0;
    int xpCurveVersion = 0;
    int64_t gold = 0;                 // gold balance, never negative
    int64_t gems = 0;                 // gem balance, never negative
    int64_t progressionRevision = 0;  // the server's revision counter of hero progression; only grows

    // Energy
    int energy = 30;
    int maxEnergy = 30;
    std::string lastEnergyRegenUtc;
    std::string lastEnergyRefillUtc;
    int energyRefillsToday = 0;
    bool tutorialEnergyRefillClaimed = false;

    // Heroes and campaign
    std::vector<OwnedHeroData> ownedHeroes;
    std::vector<std::string> clearedStages;
    std::vector<StageStarRecord> stageStars;
    std::vector<std::string> claimedChapterStarRewards;
    std::vector<std::string> claimedBossStarRewards;
    std::vector<HardCampaignDailyShardClaim> hardCampaignDailyShardClaims;

    // Faction campaign
    bool factionCampaignEnabled = false;
    int factionOrders = 0;
    int maxFactionOrders = 4;
    int factionOrderRegenSeconds = 21600;
    std::string nextFactionOrderUtc;
    bool factionFirstVictoryTokenClaimed = false;
    bool factionWeeklyStage10TokenClaimed = false;  // this week's stage-10 token was awarded
    std::string factionWeeklyId;
    std::string factionWeeklyResetUtc;
    int factionTokenWinsPerReward = 4;
    std::vector<FactionTokenProgress> factionTokenProgress;

    // Items, levels, gear and shards
    std::vector<ItemStack> inventory;
    std::vector<HeroSkillLevel> heroSkillLevels;
    std::vector<HeroLeaderLevel> heroLeaderLevels;
    // Version of the talent list's data; 0 means the list has never come from the server.
    int talentDataVersion = 0;
    std::vector<HeroTalentRank> heroTalentLevels;
    std::vector<OwnedGearData> ownedGear;
    std::vector<HeroEquipment> heroEquipment;
    // Version of the gear, equipment, skill and leader lists' data; above 2 means the server owns them.
    int gearDataVersion = 0;
    std::vector<HeroShardCount> heroShards;  // hero shards by hero key (the hero's display name)

    // Offers and store packs
    std::string welcomeOfferStartUtc;
    std::string welcomeOfferV3StartUtc;
    bool welcomeOfferPurchased = false;
    int welcomeOfferContractVersion = 0;
    int welcomeHeroStarFloor = 0;
    bool welcomeHeroChoicePending = false;
    std::string welcomeHeroChoiceHeroId;
    std::string ruvavirAscensionOfferStartUtc;
    bool ruvavirAscensionOfferPurchased = false;
    int ruvavirAscensionOfferContractVersion = 0;
    int ruvavirAscensionHeroStarFloor = 0;
    bool ruvavirAscensionHeroChoicePending = false;
    std::string ruvavirAscensionHeroChoiceHeroId;
    bool forgePackPurchased = false;
    bool completeRarePackPurchased = false;
    bool completeEpicPackPurchased = false;
    bool completeLegendaryPackPurchased = false;
    int gemPackRemainingPortions = 0;
    int gemPackDailyAmount = 0;
    int gemPackRunGranted = 0;
    std::string gemPackLastGrantDay;  // UTC day ("yyyy-MM-dd") of the last portion
    bool ruvoPackPurchased = false;
    bool dizaPackPurchased = false;
    bool seraphinePackPurchased = false;
    bool vazadaPackPurchased = false;
    bool factionHumansPackPurchased = false;
    bool factionUndeadPackPurchased = false;
    bool factionElvesPackPurchased = false;
    bool factionDwarvesPackPurchased = false;
    bool hyperdrivePackPurchased = false;
    int trustedDungeonProgressWeek = kNoWeek;
    int trustedDungeonStars = 0;
    int trustedSunkenSunDungeonStars = 0;
    bool firstPurchaseBonusClaimed = false;

    // Daily market and daily chain
    std::string dailyMarketLastRefreshUtc;
    int dailyMarketSeed = 0;
    std::vector<std::string> dailyMarketPurchasedOfferIds;
    std::string dailyMarketFreeRewardKey;
    int dailyMarketFreeRewardAmount = 0;
    bool dailyMarketFreeRewardClaimed = false;
    bool shopTutorialChestClaimed = false;
    std::string dailyLastClaimUtc;
    int dailyClaimCount = 0;
    std::string dailyBundleLastClaimUtc;

    // Roulette
    int legendaryPityCounter = 0;
    int roulettePityCounter = 0;
    bool rouletteFreeSpinUsed = false;
    int orrerySigilBalance = 0;
    int orreryRewardPolicyVersion = 0;
    int orreryEssenceBalance = 0;  // essence held; mirrored into the inventory key OrreryEssence
    int rouletteFocusEligibleHeroCount = 0;
    bool rouletteFocusActive = false;
    int rouletteRotationCatalogVersion = 0;
    std::string rouletteRotationId;
    std::string rouletteRotationWeekId;
    std::string rouletteRotationName;
    std::string rouletteRotationStartsUtc;
    std::string rouletteRotationEndsUtc;
    std::vector<OrreryEssenceOffer> orreryEssenceCatalog;
    std::vector<LocalOrreryEssenceExchangeRecord> localOrreryEssenceExchanges;
    std::string orrerySigilWeekId;
    int orrerySigilsGrantedThisWeek = 0;
    int orrerySigilWeeklyLimit = 3;
    bool nextDailyBundleGrantsOrrerySigil = false;
    std::string rouletteFocusHeroId;
    int rouletteFocusProgress = 0;
    int rouletteFocusGoal = 20;
    int rouletteFocusClaimsAvailable = 0;
    std::string orreryContractId;
    std::string orreryContractHeroId;
    std::string orreryContractHeroName;
    int orreryContractProgress = 0;
    int orreryContractGoal = 60;
    bool orreryContractCompleted = false;
    bool orreryContractRepeatable = true;
    int orreryContractRewardsGranted = 0;
    int orreryContractRewardShards = 90;

    // Login reward tracks and tutorial
    int daily7DayCurrentDay = 0;
    int daily7DayLastClaimedDay = 0;
    std::string daily7DayLastLoginUtc;
    int daily30DayCurrentDay = 0;
    int daily30DayLastClaimedDay = 0;
    std::string daily30DayLastLoginUtc;
    bool tutorialComplete = false;
    int tutorialStep = 0;

    // Arena ladder
    int pvpRating = 1000;
    std::vector<std::string> pvpDefenseTeam;
    int pvpDailyAttacks = 5;
    int pvpMaxDailyAttacks = 5;
    int arenaRefillsToday = 0;
    int arenaRefillsMaxPerDay = 0;
    int arenaRefillCost = 0;
    int arenaRefillAttemptsGranted = 0;
    std::string pvpLastAttackResetUtc;
    std::string pvpLastDailyClaimUtc;
    int pvpWins = 0;
    int pvpLosses = 0;
    int ladderRank = 0;
    int ladderBestRank = 0;
    std::string ladderLastResetUtc;
    std::vector<PendingLadderReward> pendingLadderRewards;  // daily ladder rewards not yet granted

    // Kills and weekly events
    int totalMonsterKills = 0;
    int bossKillPoints = 0;
    int totalBossKills = 0;
    std::string weeklyBossEventId;
    int weeklyBossEventScore = 0;
    std::string weeklyBossEventLastClaimedId;
    std::string weeklyRelicEventId;
    int weeklyRelicEventScore = 0;
    std::string weeklyRelicEventLastClaimedId;
    std::string weeklyArenaEventId;
    int weeklyArenaEventScore = 0;
    int weeklyArenaEventScoringVersion = 1;
    int weeklyArenaEventCompletedBattles = 0;
    int weeklyArenaEventProgressClaimMask = 0;  // bit i set: participation milestone i claimed
    std::string weeklyArenaEventLastClaimedId;

    // Guild
    std::string playerGuildId;
    int64_t playerGuildContribution = 0;
    std::string lastWeeklyContribResetUtc;

    // Missions and battle pass
    std::vector<MissionProgress> missionProgress;
    std::string lastDailyResetUtc;  // UTC day ("yyyy-MM-dd") of the last daily mission reset
    bool dailyBundleClaimed = false;
    int battlePassXp = 0;
    bool battlePassPremium = false;
    std::vector<int> claimedFreeTiers;
    std::vector<int> claimedPremiumTiers;
    std::string battlePassSeasonId;

    // Hero quest chain
    int zirezoQuestStep = 0;       // 0 not started, 1 to 4 the active step, 5 and above complete
    int zirezoStep1Progress = 0;   // progress of step 1 (goal 20)
    int zirezoStep2Progress = 0;   // progress of step 2 (goal 10)
    int zirezoStep3Progress = 0;   // progress of step 3 (goal 5)
    bool zirezoStep4Done = false;  // step 4 done (goal 1)
    bool zirezoQuestUnlockSeen = false;
    bool zirezoQuestCompleteSeen = false;

    // Login
    DateTime lastLoginUtc;
    std::string localMockAccountCreatedUtc;

    // Inventory. Keys are ItemCategory names; the older display names of tomes are understood too.
    static std::string NormalizeInventoryItemKey(std::string_view itemTypeName);
    int GetItemCount(std::string_view itemTypeName) const;
    void AddItem(std::string_view itemTypeName, int count);
    void SetItemCount(std::string_view itemTypeName, int count);
    // Takes all of `count` or nothing.
    bool RemoveItem(std::string_view itemTypeName, int count);

    // Stages and star milestones. Stars only ever rise.
    bool IsStageCleared(std::string_view stageId) const;
    int GetStarsForStage(std::string_view stageId) const;
    void SetStarsForStage(std::string_view stageId, int stars);
    void ApplyVerifiedStageProgress(std::string stageId, int stars);
    static std::string GetChapterStarRewardKey(int chapterNumber, int threshold);
    bool IsChapterStarRewardClaimed(int chapterNumber, int threshold) const;
    bool IsChapterStarRewardClaimed(ContentDifficultyTier tier, int chapterNumber, int threshold) const;
    void MarkChapterStarRewardClaimed(int chapterNumber, int threshold);
    void MarkChapterStarRewardClaimed(ContentDifficultyTier tier, int chapterNumber, int threshold);
    static std::string GetBossStarRewardKey(std::string_view bossId, int threshold);
    bool IsBossStarRewardClaimed(std::string_view bossId, int threshold) const;
    void MarkBossStarRewardClaimed(std::string_view bossId, int threshold);

    // Missions and the battle pass.
    int GetMissionProgress(std::string_view missionId) const;
    void SetMissionProgress(std::string_view missionId, int value);
    bool IsMissionClaimed(std::string_view missionId) const;
    void MarkMissionClaimed(std::string_view missionId);
    bool ResetDailyMissionsIfNewDay(const std::vector<std::string>& dailyMissionIds);
    bool ResetBattlePassIfNewSeason(std::string_view seasonId);
    bool IsFreeTierClaimed(int tier) const;
    bool IsPremiumTierClaimed(int tier) const;
    void MarkFreeTierClaimed(int tier);
    void MarkPremiumTierClaimed(int tier);

    // Gear. A pointer or reference into a list is good only until that list changes: never keep one across a wait.
    OwnedGearData* GetGearByInstanceId(std::string_view instanceId);
    const OwnedGearData* GetGearByInstanceId(std::string_view instanceId) const;
    const HeroEquipment* FindEquipment(std::string_view heroId) const;
    HeroEquipment& GetOrCreateEquipment(std::string_view heroId);
    // Moves the piece to this hero, whoever wore it. A piece that is not owned is ignored.
    void EquipGear(std::string_view heroId, std::string_view instanceId);
    void UnequipSlot(std::string_view heroId, GearSlot slot);

    // Skill and leader levels; 1 where none is stored.
    int GetSkillLevel(std::string_view heroId, int skillIndex) const;
    void SetSkillLevel(std::string_view heroId, int skillIndex, int newLevel);
    int GetLeaderAbilityLevel(std::string_view heroId) const;
    void SetLeaderAbilityLevel(std::string_view heroId, int newLevel);

    // Shards and heroes. Shards go by a hero's display name, owned heroes by its id.
    int GetShardCount(std::string_view heroName) const;
    void AddShards(std::string_view heroName, int count);
    void SetShardCount(std::string_view heroName, int count);
    bool TrySpendShards(std::string_view heroName, int count);
    OwnedHeroData* FindOwnedHero(std::string_view heroId);
    const OwnedHeroData* FindOwnedHero(std::string_view heroId) const;
    bool OwnsHero(std::string_view heroName) const;
    int GetHeroStars(std::string_view heroName) const;
    // The offline unlock and star-up; online the server does both.
    bool TryUnlockHeroFromShards(std::string_view heroIdOrName);
    bool TryStarUpHero(std::string_view heroIdOrName);

    // The server's clock, carried forward by the device's monotonic one so that changing the date gains nothing.
    void CaptureTrustedServerUtc(int64_t serverUtcMs);
    std::optional<DateTime> TryGetTrustedServerUtc() const;

    // Takes over what the server owns, and answers the ids of the heroes that this added. An unsuccessful snapshot
    // changes nothing, and one that would overwrite unconfirmed work only sets the clock. The merge is the game's,
    // beside its service root, for it also settles the device's own state; a server never merges one.
    std::vector<std::string> ApplyTrustedSnapshot(const TrustedProfileSnapshot& snapshot,
                                                  bool preserveMonotonicStageProgress = true,
                                                  bool mergeLocalShardCache = false);

    // Never stored: after a load the server's time is unknown again.
    int64_t trustedServerUtcMs = 0;
    double trustedClockSampleSeconds = 0;

    QV_RECORD(playerId, displayName, retentionExperiments, playerLevel, experience, xpCurveVersion, gold, gems,
              progressionRevision, energy, maxEnergy, lastEnergyRegenUtc, lastEnergyRefillUtc, energyRefillsToday,
              tutorialEnergyRefillClaimed, ownedHeroes, clearedStages, stageStars, claimedChapterStarRewards,
              claimedBossStarRewards, hardCampaignDailyShardClaims, factionCampaignEnabled, factionOrders,
              maxFactionOrders, factionOrderRegenSeconds, nextFactionOrderUtc, factionFirstVictoryTokenClaimed,
              factionWeeklyStage10TokenClaimed, factionWeeklyId, factionWeeklyResetUtc, factionTokenWinsPerReward,
              factionTokenProgress, inventory, heroSkillLevels, heroLeaderLevels, talentDataVersion, heroTalentLevels,
              ownedGear, heroEquipment, gearDataVersion, heroShards, welcomeOfferStartUtc, welcomeOfferV3StartUtc,
              welcomeOfferPurchased, welcomeOfferContractVersion, welcomeHeroStarFloor, welcomeHeroChoicePending,
              welcomeHeroChoiceHeroId, ruvavirAscensionOfferStartUtc, ruvavirAscensionOfferPurchased,
              ruvavirAscensionOfferContractVersion, ruvavirAscensionHeroStarFloor, ruvavirAscensionHeroChoicePending,
              ruvavirAscensionHeroChoiceHeroId, forgePackPurchased, completeRarePackPurchased,
              completeEpicPackPurchased, completeLegendaryPackPurchased, gemPackRemainingPortions, gemPackDailyAmount,
              gemPackRunGranted, gemPackLastGrantDay, ruvoPackPurchased, dizaPackPurchased, seraphinePackPurchased,
              vazadaPackPurchased, factionHumansPackPurchased, factionUndeadPackPurchased, factionElvesPackPurchased,
              factionDwarvesPackPurchased, hyperdrivePackPurchased, trustedDungeonProgressWeek, trustedDungeonStars,
              trustedSunkenSunDungeonStars, firstPurchaseBonusClaimed, dailyMarketLastRefreshUtc, dailyMarketSeed,
              dailyMarketPurchasedOfferIds, dailyMarketFreeRewardKey, dailyMarketFreeRewardAmount,
              dailyMarketFreeRewardClaimed, shopTutorialChestClaimed, dailyLastClaimUtc, dailyClaimCount,
              dailyBundleLastClaimUtc, legendaryPityCounter, roulettePityCounter, rouletteFreeSpinUsed,
              orrerySigilBalance, orreryRewardPolicyVersion, orreryEssenceBalance, rouletteFocusEligibleHeroCount,
              rouletteFocusActive, rouletteRotationCatalogVersion, rouletteRotationId, rouletteRotationWeekId,
              rouletteRotationName, rouletteRotationStartsUtc, rouletteRotationEndsUtc, orreryEssenceCatalog,
              localOrreryEssenceExchanges, orrerySigilWeekId, orrerySigilsGrantedThisWeek, orrerySigilWeeklyLimit,
              nextDailyBundleGrantsOrrerySigil, rouletteFocusHeroId, rouletteFocusProgress, rouletteFocusGoal,
              rouletteFocusClaimsAvailable, orreryContractId, orreryContractHeroId, orreryContractHeroName,
              orreryContractProgress, orreryContractGoal, orreryContractCompleted, orreryContractRepeatable,
              orreryContractRewardsGranted, orreryContractRewardShards, daily7DayCurrentDay, daily7DayLastClaimedDay,
              daily7DayLastLoginUtc, daily30DayCurrentDay, daily30DayLastClaimedDay, daily30DayLastLoginUtc,
              tutorialComplete, tutorialStep, pvpRating, pvpDefenseTeam, pvpDailyAttacks, pvpMaxDailyAttacks,
              arenaRefillsToday, arenaRefillsMaxPerDay, arenaRefillCost, arenaRefillAttemptsGranted,
              pvpLastAttackResetUtc, pvpLastDailyClaimUtc, pvpWins, pvpLosses, ladderRank, ladderBestRank,
              ladderLastResetUtc, pendingLadderRewards, totalMonsterKills, bossKillPoints, totalBossKills,
              weeklyBossEventId, weeklyBossEventScore, weeklyBossEventLastClaimedId, weeklyRelicEventId,
              weeklyRelicEventScore, weeklyRelicEventLastClaimedId, weeklyArenaEventId, weeklyArenaEventScore,
              weeklyArenaEventScoringVersion, weeklyArenaEventCompletedBattles, weeklyArenaEventProgressClaimMask,
              weeklyArenaEventLastClaimedId, playerGuildId, playerGuildContribution, lastWeeklyContribResetUtc,
              missionProgress, lastDailyResetUtc, dailyBundleClaimed, battlePassXp, battlePassPremium, claimedFreeTiers,
              claimedPremiumTiers, battlePassSeasonId, zirezoQuestStep, zirezoStep1Progress, zirezoStep2Progress,
              zirezoStep3Progress, zirezoStep4Done, zirezoQuestUnlockSeen, zirezoQuestCompleteSeen, lastLoginUtc,
              localMockAccountCreatedUtc)
};

}  // namespace qv
