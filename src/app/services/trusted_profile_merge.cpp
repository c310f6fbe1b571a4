// A trusted snapshot merged into the profile on the device, with the game's state beside it: the upgrade queue that
// may hold it back, the analytics experiments, the dungeon week's store, the shard cache and the heroes to celebrate.
#include "core/profile/trusted_profile_snapshot.h"

#include "analytics/retention_experiment_registry.h"
#include "base/collections.h"
#include "base/math.h"
#include "campaign/dungeon_progress_store.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/rules/player_level_data.h"
#include "heroes/local_shards_cache.h"
#include "ui/common/hero_unlock_announcement.h"

namespace qv {

namespace {

constexpr int kMaxPlayerLevel = 120;
// Up to this version the device owns gear, equipment, skill and leader levels.
constexpr int kLastClientGearVersion = 2;

// Reads zero and negative numbers as "not sent": PositiveOr(0, 4) is 4 and PositiveOr(2, 4) is 2.
// Goals and limits go through it so that they don't end up at zero.
int PositiveOr(int value, int fallback) { return value > 0 ? value : fallback; }

// The snapshot's balances, inventory and shards replace the local ones outright. A local change
// that the snapshot doesn't contain is therefore gone after this, which is why the caller first
// asks whether the snapshot must be deferred.
void MergeWallet(PlayerProfile& profile, const TrustedProfileSnapshot& snapshot) {
    profile.gold = std::max<int64_t>(0, snapshot.gold);
    profile.gems = std::max<int64_t>(0, snapshot.gems);
    // The revision only moves forward: a local 12 stays 12 when a snapshot brings 9, and a
    // snapshot with 0 leaves it alone.
    if (snapshot.progressionRevision > 0) {
        profile.progressionRevision = std::max(profile.progressionRevision, snapshot.progressionRevision);
    }
    profile.playerLevel = Clamp(snapshot.playerLevel, 1, kMaxPlayerLevel);
    profile.experience = std::max<int64_t>(0, snapshot.experience);
    profile.xpCurveVersion = PlayerLevelData::NormalizeCurveVersion(snapshot.xpCurveVersion);
    profile.maxEnergy = std::max(1, snapshot.maxEnergy);
    // Only the lower bound is enforced, so energy above maxEnergy is kept as it came.
    profile.energy = std::max(0, snapshot.energy);
    profile.lastEnergyRegenUtc = snapshot.lastEnergyRegenUtc;
    profile.lastEnergyRefillUtc = snapshot.lastEnergyRefillUtc;
    profile.energyRefillsToday = std::max(0, snapshot.energyRefillsToday);
    profile.tutorialEnergyRefillClaimed = snapshot.tutorialEnergyRefillClaimed;
    profile.inventory = snapshot.inventory;
    profile.heroShards = snapshot.heroShards;
}

void MergeFactionCampaign(PlayerProfile& profile, const TrustedProfileSnapshot& snapshot) {
    profile.factionCampaignEnabled = snapshot.factionCampaignEnabled;
    // An absent limit becomes 4 and a larger one is cut to 4, while a smaller one such as 2 is
    // kept. It must be settled before the next line, which uses it as the upper bound for the
    // orders in hand.
    profile.maxFactionOrders = std::min(PositiveOr(snapshot.maxFactionOrders, 4), 4);
    profile.factionOrders = Clamp(snapshot.factionOrders, 0, profile.maxFactionOrders);
    // The fallback of 21600 seconds is six hours.
    profile.factionOrderRegenSeconds = PositiveOr(snapshot.factionOrderRegenSeconds, 21600);
    profile.nextFactionOrderUtc = snapshot.nextFactionOrderUtc;
    profile.factionFirstVictoryTokenClaimed = snapshot.factionFirstVictoryTokenClaimed;
    profile.factionWeeklyStage10TokenClaimed = snapshot.factionWeeklyStage10TokenClaimed;
    profile.factionWeeklyId = snapshot.factionWeeklyId;
    profile.factionWeeklyResetUtc = snapshot.factionWeeklyResetUtc;
    // Has to be resolved before the loop below, where it is the fallback for entries that carry no
    // requirement of their own.
    profile.factionTokenWinsPerReward = PositiveOr(snapshot.factionTokenWinsPerReward, 4);
    profile.factionTokenProgress = snapshot.factionTokenProgress;
    for (FactionTokenProgress& progress : profile.factionTokenProgress) {
        progress.winsRequired = PositiveOr(progress.winsRequired, profile.factionTokenWinsPerReward);
        // The requirement is at least 1 by now, so the upper bound can't fall below 0. With 4
        // required, a reported 4 becomes 3: a full count isn't a state that the profile holds.
        progress.winsTowardNext = Clamp(progress.winsTowardNext, 0, progress.winsRequired - 1);
    }
}

// Balances and counters are floored at 0, whereas goals, the weekly limit and the contract's shard
// reward fall back to a positive default when they are missing.
void MergeRoulette(PlayerProfile& profile, const TrustedProfileSnapshot& snapshot) {
    profile.legendaryPityCounter = std::max(0, snapshot.legendaryPityCounter);
    profile.roulettePityCounter = std::max(0, snapshot.roulettePityCounter);
    profile.rouletteFreeSpinUsed = snapshot.rouletteFreeSpinUsed;
    profile.orrerySigilBalance = std::max(0, snapshot.orrerySigilBalance);
    profile.orreryRewardPolicyVersion = std::max(0, snapshot.orreryRewardPolicyVersion);
    profile.orreryEssenceBalance = std::max(0, snapshot.orreryEssenceBalance);
    // The essence balance is held twice, as a field and as an item count. MergeWallet replaces the
    // whole inventory, so this must run after it or the count set here would be overwritten.
    profile.SetItemCount("OrreryEssence", profile.orreryEssenceBalance);
    profile.orreryEssenceCatalog = snapshot.orreryEssenceCatalog;
    profile.orrerySigilWeekId = snapshot.orrerySigilWeekId;
    profile.orrerySigilsGrantedThisWeek = std::max(0, snapshot.orrerySigilsGrantedThisWeek);
    profile.orrerySigilWeeklyLimit = PositiveOr(snapshot.orrerySigilWeeklyLimit, 3);
    profile.nextDailyBundleGrantsOrrerySigil = snapshot.nextDailyBundleGrantsOrrerySigil;
    profile.rouletteFocusHeroId = snapshot.rouletteFocusHeroId;
    profile.rouletteFocusProgress = std::max(0, snapshot.rouletteFocusProgress);
    profile.rouletteFocusGoal = PositiveOr(snapshot.rouletteFocusGoal, 20);
    profile.rouletteFocusClaimsAvailable = std::max(0, snapshot.rouletteFocusClaimsAvailable);
    profile.orreryContractId = snapshot.orreryContractId;
    profile.orreryContractHeroId = snapshot.orreryContractHeroId;
    profile.orreryContractHeroName = snapshot.orreryContractHeroName;
    profile.orreryContractProgress = std::max(0, snapshot.orreryContractProgress);
    profile.orreryContractGoal = PositiveOr(snapshot.orreryContractGoal, 60);
    profile.orreryContractCompleted = snapshot.orreryContractCompleted;
    profile.orreryContractRepeatable = snapshot.orreryContractRepeatable;
    profile.orreryContractRewardsGranted = std::max(0, snapshot.orreryContractRewardsGranted);
    profile.orreryContractRewardShards = PositiveOr(snapshot.orreryContractRewardShards, 90);
}

// Claim flags and purchased offers are copied, not combined. A flag that is true on the device
// turns false again when the snapshot says so.
void MergeDailies(PlayerProfile& profile, const TrustedProfileSnapshot& snapshot) {
    profile.dailyMarketLastRefreshUtc = snapshot.dailyMarketLastRefreshUtc;
    profile.dailyMarketSeed = snapshot.dailyMarketSeed;
    profile.dailyMarketPurchasedOfferIds = snapshot.dailyMarketPurchasedOfferIds;
    profile.dailyMarketFreeRewardKey = snapshot.dailyMarketFreeRewardKey;
    profile.dailyMarketFreeRewardAmount = std::max(0, snapshot.dailyMarketFreeRewardAmount);
    profile.dailyMarketFreeRewardClaimed = snapshot.dailyMarketFreeRewardClaimed;
    profile.shopTutorialChestClaimed = snapshot.shopTutorialChestClaimed;
    profile.daily7DayCurrentDay = std::max(0, snapshot.daily7DayCurrentDay);
    profile.daily7DayLastClaimedDay = std::max(0, snapshot.daily7DayLastClaimedDay);
    profile.daily7DayLastLoginUtc = snapshot.daily7DayLastLoginUtc;
    profile.daily30DayCurrentDay = std::max(0, snapshot.daily30DayCurrentDay);
    profile.daily30DayLastClaimedDay = std::max(0, snapshot.daily30DayLastClaimedDay);
    profile.daily30DayLastLoginUtc = snapshot.daily30DayLastLoginUtc;
    profile.missionProgress = snapshot.missionProgress;
    profile.lastDailyResetUtc = snapshot.lastDailyResetUtc;
    profile.dailyBundleClaimed = snapshot.dailyBundleClaimed;
    profile.dailyBundleLastClaimUtc = snapshot.dailyBundleLastClaimUtc;
}

void MergePassAndMilestones(PlayerProfile& profile, const TrustedProfileSnapshot& snapshot) {
    // An empty season id keeps the one already in the profile, although the experience and claimed
    // tiers below are replaced in either case.
    if (!snapshot.battlePassSeasonId.empty()) profile.battlePassSeasonId = snapshot.battlePassSeasonId;
    profile.battlePassPremium = snapshot.battlePassPremium;
    profile.battlePassXp = std::max(0, snapshot.battlePassXp);
    profile.claimedFreeTiers = snapshot.claimedFreeTiers;
    profile.claimedPremiumTiers = snapshot.claimedPremiumTiers;
    profile.claimedChapterStarRewards = snapshot.claimedChapterStarRewards;
    profile.claimedBossStarRewards = snapshot.claimedBossStarRewards;
}

void MergeOffers(PlayerProfile& profile, const TrustedProfileSnapshot& snapshot) {
    profile.firstPurchaseBonusClaimed = snapshot.firstPurchaseBonusClaimed;
    // A snapshot without a contract version falls back to the choice version: 0 and 3 give 3.
    profile.welcomeOfferContractVersion =
        PositiveOr(snapshot.welcomeOfferContractVersion, snapshot.welcomeChoiceVersion);
    // Tests the version just resolved in the profile, not the raw one in the snapshot, so it must
    // stay below that assignment. With a contract version of 0 and a choice version of 3, the V3
    // start is taken.
    profile.welcomeOfferStartUtc =
        profile.welcomeOfferContractVersion >= 3 ? snapshot.welcomeOfferV3StartUtc : snapshot.welcomeOfferStartUtc;
    profile.welcomeOfferV3StartUtc = snapshot.welcomeOfferV3StartUtc;
    profile.welcomeOfferPurchased = snapshot.welcomeOfferPurchased;
    profile.welcomeHeroStarFloor = std::max(0, snapshot.welcomeHeroStarFloor);
    profile.welcomeHeroChoicePending = snapshot.welcomeHeroChoicePending;
    profile.welcomeHeroChoiceHeroId = snapshot.welcomeHeroChoiceHeroId;
    profile.ruvavirAscensionOfferStartUtc = snapshot.ruvavirAscensionOfferStartUtc;
    profile.ruvavirAscensionOfferPurchased = snapshot.ruvavirAscensionOfferPurchased;
    // The same fallback as for the welcome offer, but here the start time doesn't depend on the
    // version.
    profile.ruvavirAscensionOfferContractVersion =
        PositiveOr(snapshot.ruvavirAscensionOfferContractVersion, snapshot.ruvavirAscensionChoiceVersion);
    profile.ruvavirAscensionHeroStarFloor = std::max(0, snapshot.ruvavirAscensionHeroStarFloor);
    profile.ruvavirAscensionHeroChoicePending = snapshot.ruvavirAscensionHeroChoicePending;
    profile.ruvavirAscensionHeroChoiceHeroId = snapshot.ruvavirAscensionHeroChoiceHeroId;
    profile.forgePackPurchased = snapshot.forgePackPurchased;
    profile.completeRarePackPurchased = snapshot.completeRarePackPurchased;
    profile.completeEpicPackPurchased = snapshot.completeEpicPackPurchased;
    profile.completeLegendaryPackPurchased = snapshot.completeLegendaryPackPurchased;
    profile.ruvoPackPurchased = snapshot.ruvoPackPurchased;
    profile.dizaPackPurchased = snapshot.dizaPackPurchased;
    profile.seraphinePackPurchased = snapshot.seraphinePackPurchased;
    profile.vazadaPackPurchased = snapshot.vazadaPackPurchased;
    profile.factionHumansPackPurchased = snapshot.factionHumansPackPurchased;
    profile.factionUndeadPackPurchased = snapshot.factionUndeadPackPurchased;
    profile.factionElvesPackPurchased = snapshot.factionElvesPackPurchased;
    profile.factionDwarvesPackPurchased = snapshot.factionDwarvesPackPurchased;
    profile.hyperdrivePackPurchased = snapshot.hyperdrivePackPurchased;
}

// The server sends the roster twice, for older clients' sake; the second form counts only at exactly version 2.
void MergeRouletteRoster(PlayerProfile& profile, const TrustedProfileSnapshot& snapshot) {
    // One flag decides for every field, so an id, week or date of one form never mixes with those
    // of the other. A version of 3 isn't accepted as the second form and reads the first.
    const bool v2 = snapshot.rouletteRotationV2CatalogVersion == 2;
    profile.rouletteRotationCatalogVersion = v2 ? 2 : std::max(0, snapshot.rouletteRotationCatalogVersion);
    profile.rouletteRotationId = v2 ? snapshot.rouletteRotationV2Id : snapshot.rouletteRotationId;
    profile.rouletteRotationWeekId = v2 ? snapshot.rouletteRotationV2WeekId : snapshot.rouletteRotationWeekId;
    profile.rouletteRotationName = v2 ? snapshot.rouletteRotationV2Name : snapshot.rouletteRotationName;
    profile.rouletteRotationStartsUtc = v2 ? snapshot.rouletteRotationV2StartsUtc : snapshot.rouletteRotationStartsUtc;
    profile.rouletteRotationEndsUtc = v2 ? snapshot.rouletteRotationV2EndsUtc : snapshot.rouletteRotationEndsUtc;
    profile.rouletteFocusEligibleHeroCount =
        std::max(0, v2 ? snapshot.rouletteRotationV2FocusEligibleHeroCount : snapshot.focusEligibleHeroCount);
    profile.rouletteFocusActive = v2 ? snapshot.rouletteRotationV2FocusActive : snapshot.focusActive;
}

// The exchange puts the snapshot's lists in place and keeps the local ones aside in one step.
// Without keepLocalProgress the local lists are then dropped. With it, they are applied on top of
// the server's, so a stage cleared only on the device is offered to the profile again.
void MergeStages(PlayerProfile& profile, const TrustedProfileSnapshot& snapshot, bool keepLocalProgress) {
    const std::vector<std::string> localCleared = std::exchange(profile.clearedStages, snapshot.clearedStages);
    const std::vector<StageStarRecord> localStars = std::exchange(profile.stageStars, snapshot.stageStars);
    if (!keepLocalProgress) return;
    // Cleared stages go in with 0 stars, because a cleared stage may have no star record. The
    // second loop then brings the recorded stars.
    for (const std::string& stageId : localCleared) profile.ApplyVerifiedStageProgress(stageId, 0);
    for (const StageStarRecord& record : localStars) profile.ApplyVerifiedStageProgress(record.stageId, record.stars);
}

void MergeDungeonWeek(PlayerProfile& profile, const TrustedProfileSnapshot& snapshot) {
    profile.trustedDungeonProgressWeek = snapshot.dungeonProgressWeek;
    profile.trustedDungeonStars = std::max(0, snapshot.dungeonEarnedStars);
    profile.trustedSunkenSunDungeonStars = std::max(0, snapshot.sunkenSunDungeonEarnedStars);
    // The store gets the snapshot's week and stage lists directly, while the profile's own fields
    // above hold just the week and the star totals.
    DungeonProgressStore::MergeTrustedCurrentWeek(profile, snapshot.dungeonProgressWeek, snapshot.dungeonClearedStages,
                                                  snapshot.dungeonStageStars);
}

void MergeUpgrades(PlayerProfile& profile, const TrustedProfileSnapshot& snapshot) {
    // At version 2 or below, all four collections on the device stay untouched. From 3 on they are
    // replaced together with the version, so the data and its version don't drift apart.
    if (snapshot.gearDataVersion > kLastClientGearVersion) {
        profile.ownedGear = snapshot.ownedGear;
        profile.heroEquipment = snapshot.heroEquipment;
        profile.heroSkillLevels = snapshot.heroSkillLevels;
        profile.heroLeaderLevels = snapshot.heroLeaderLevels;
        profile.gearDataVersion = snapshot.gearDataVersion;
    }
    // Talents have a version of their own and are merged independently of gear. A version of 0
    // leaves the local talents as they are.
    if (snapshot.talentDataVersion > 0) {
        profile.heroTalentLevels = snapshot.heroTalentLevels;
        profile.talentDataVersion = snapshot.talentDataVersion;
    }
}

// Answers the ids of the heroes that are new.
std::vector<std::string> MergeHeroes(PlayerProfile& profile, const TrustedProfileSnapshot& snapshot) {
    // The former roster must be saved before it is replaced, since new heroes are found by
    // comparing the two.
    const std::vector<OwnedHeroData> before = std::exchange(profile.ownedHeroes, snapshot.ownedHeroes);
    // An account's first heroes were not won, so they get no celebration.
    const bool announce = AnyOf(before, [](const OwnedHeroData& owned) { return !owned.heroId.empty(); });

    std::vector<std::string> added;
    // Walks the snapshot's list instead of the profile's, so the loop isn't disturbed by what the
    // gear grant does to the profile.
    for (const OwnedHeroData& owned : snapshot.ownedHeroes) {
        if (owned.heroId.empty() || FindBy(before, &OwnedHeroData::heroId, owned.heroId)) continue;
        added.push_back(owned.heroId);
        // Starter gear is granted here only while the device owns the gear. From version 3 on,
        // MergeUpgrades has already put the server's gear in place, so nothing is added to it.
        if (snapshot.gearDataVersion <= kLastClientGearVersion) {
            StarterGearGranter::GrantStarterGearAndRelic(profile, owned.heroId);
        }
    }
    // The ids are returned even when no celebration is queued, so the caller still learns of an
    // account's first heroes.
    if (!announce) return added;
    for (const std::string& heroId : added) {
        const HeroData* hero = HeroDatabase::GetById(heroId);
        // A hero that the database doesn't know is announced by its id.
        HeroUnlockAnnouncement::Queue(hero ? hero->heroName : heroId);
    }
    return added;
}

}  // namespace

// Runs the merge steps in an order that some of them rely on: the wallet before the roulette, and
// the upgrades before the heroes. An empty answer has three possible meanings: the snapshot was
// unsuccessful, it was deferred, or it was applied and brought no new hero. The caller can't tell
// these apart from the return value.
std::vector<std::string> PlayerProfile::ApplyTrustedSnapshot(const TrustedProfileSnapshot& snapshot,
                                                             bool preserveMonotonicStageProgress,
                                                             bool mergeLocalShardCache) {
    if (!snapshot.success) return {};
    // Comes before the deferral test, so the server's time is taken even from a snapshot whose
    // contents are held back.
    CaptureTrustedServerUtc(snapshot.serverUtcMs);
    // Asked before any merge step has run, so a deferred snapshot doesn't leave the profile half
    // old and half new.
    if (OptimisticUpgradeCoordinator::ShouldDeferAuthoritativeSnapshot(*this, snapshot)) return {};

    retentionExperiments = snapshot.retentionExperiments;
    RetentionExperimentRegistry::ObserveTrustedAssignments(retentionExperiments);
    MergeWallet(*this, snapshot);
    MergeFactionCampaign(*this, snapshot);
    MergeRoulette(*this, snapshot);
    MergeRouletteRoster(*this, snapshot);
    MergeDailies(*this, snapshot);
    MergePassAndMilestones(*this, snapshot);
    MergeOffers(*this, snapshot);
    MergeStages(*this, snapshot, preserveMonotonicStageProgress);
    MergeUpgrades(*this, snapshot);
    std::vector<std::string> addedHeroIds = MergeHeroes(*this, snapshot);
    MergeDungeonWeek(*this, snapshot);

    // MergeWallet has just replaced the shards with the server's, so the cache can only be merged
    // in after it. The save comes last and therefore stores the merged state; without the merge,
    // it stores the profile as the snapshot left it.
    if (mergeLocalShardCache) LocalShardsCache::MergeIntoProfile(*this);
    LocalShardsCache::SaveToPrefs(*this);
    return addedHeroIds;
}

}  // namespace qv
