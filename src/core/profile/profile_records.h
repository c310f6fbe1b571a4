// The small records that the player's profile is made of. The backend records reuse them.
#pragma once

#include "base/record.h"
#include "core/enums.h"

#include <limits>
#include <string>

namespace qv {

// Stands in a dungeon week field that names no week.
inline constexpr int kNoWeek = std::numeric_limits<int>::min();

struct RetentionExperimentAssignment {
    std::string experimentId;
    std::string featureKey;
    std::string variant;
    std::string assignmentId;
    std::string assignedAtUtc;

    QV_RECORD(experimentId, featureKey, variant, assignmentId, assignedAtUtc)
};

struct OwnedHeroData {
    std::string heroId;  // the hero definition's asset name
    int level = 1;
    int xp = 0;
    int stars = 1;
    std::string instanceId;

    // A level-1, one-star hero with an instance id made on this device.
    static OwnedHeroData CreateNew(std::string heroId);

    QV_RECORD(heroId, level, xp, stars, instanceId)
};

struct StageStarRecord {
    std::string stageId;
    int stars = 0;

    QV_RECORD(stageId, stars)
};

struct HardCampaignDailyShardClaim {
    std::string stageId;
    std::string utcDay;  // "yyyy-MM-dd" of the last daily shard reward for that stage

    QV_RECORD(stageId, utcDay)
};

struct FactionTokenProgress {
    int chapter = 0;
    std::string tokenItemTypeName;
    int winsTowardNext = 0;
    int winsRequired = 4;

    QV_RECORD(chapter, tokenItemTypeName, winsTowardNext, winsRequired)
};

struct ItemStack {
    std::string itemTypeName;
    int count = 0;

    QV_RECORD(itemTypeName, count)
};

struct HeroSkillLevel {
    std::string heroId;
    int skillIndex = 0;
    int skillLevel = 1;

    QV_RECORD(heroId, skillIndex, skillLevel)
};

struct HeroLeaderLevel {
    std::string heroId;
    int leaderLevel = 1;

    QV_RECORD(heroId, leaderLevel)
};

struct HeroTalentRank {
    std::string heroId;
    std::string talentTree;  // "defense", "offense" or "utility"
    int talentNode = 0;
    int talentRank = 0;

    QV_RECORD(heroId, talentTree, talentNode, talentRank)
};

struct OwnedGearData {
    std::string instanceId;
    std::string templateName;
    GearSlot slot = GearSlot::Weapon;
    Rarity rarity = Rarity::Common;
    GearStatType primaryStat = GearStatType::Attack;
    int primaryValue = 0;
    bool hasSecondaryStat = false;
    GearStatType secondaryStat = GearStatType::Attack;
    int secondaryValue = 0;
    int level = 0;

    static std::string NewInstanceId();

    QV_RECORD(instanceId, templateName, slot, rarity, primaryStat, primaryValue, hasSecondaryStat, secondaryStat,
              secondaryValue, level)
};

struct HeroEquipment {
    std::string heroId;
    std::string weaponInstanceId;
    std::string helmetInstanceId;
    std::string chestInstanceId;
    std::string glovesInstanceId;
    std::string bootsInstanceId;
    std::string accessoryInstanceId;
    std::string artifactInstanceId;

    // Empty for an empty slot, and for a number that names no slot.
    std::string GetInstanceIdForSlot(GearSlot slot) const;
    void SetInstanceIdForSlot(GearSlot slot, std::string instanceId);

    QV_RECORD(heroId, weaponInstanceId, helmetInstanceId, chestInstanceId, glovesInstanceId, bootsInstanceId,
              accessoryInstanceId, artifactInstanceId)
};

// Keyed by the hero's display name, although the field is called heroId.
struct HeroShardCount {
    std::string heroId;
    int count = 0;

    QV_RECORD(heroId, count)
};

struct OrreryEssenceOffer {
    std::string offerId;
    int essenceCost = 0;
    std::string rewardItemKey;
    int rewardAmount = 1;
    std::string displayName;

    QV_RECORD(offerId, essenceCost, rewardItemKey, rewardAmount, displayName)
};

// An essence exchange settled on the device, kept so that a repeated request is answered the same.
struct LocalOrreryEssenceExchangeRecord {
    std::string requestId;
    std::string offerId;
    int schemaVersion = 0;
    int catalogVersion = 0;
    int maxEssenceCost = 0;
    int essenceSpent = 0;
    int orreryEssenceBalance = 0;
    std::string rewardItemKey;
    int rewardItemBalance = 0;
    int rewardAmount = 0;

    QV_RECORD(requestId, offerId, schemaVersion, catalogVersion, maxEssenceCost, essenceSpent, orreryEssenceBalance,
              rewardItemKey, rewardItemBalance, rewardAmount)
};

struct MissionProgress {
    std::string missionId;
    int progress = 0;
    bool claimed = false;

    QV_RECORD(missionId, progress, claimed)
};

struct PendingLadderReward {
    std::string dateUtc;
    int rank = 0;
    int gems = 0;
    int shardCount = 0;
    std::string gearRarity;  // a Rarity name
    std::string tierLabel;
    bool granted = false;

    QV_RECORD(dateUtc, rank, gems, shardCount, gearRarity, tierLabel, granted)
};

}  // namespace qv
