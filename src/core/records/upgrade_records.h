// Requests and results of energy refills, hero progression, and skill, leader, talent and gear upgrades.
#pragma once

#include "base/record.h"
#include "core/profile/trusted_profile_snapshot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

struct EnergyRefillRequest {
    int schemaVersion = 4;
    std::string requestId;
    bool tutorialOffer = false;
    bool requireTutorialFree = false;
    int maxGemCost = 0;  // the gem price the client showed, the most it accepts to pay

    QV_RECORD(schemaVersion, requestId, tutorialOffer, requireTutorialFree, maxGemCost)
};

struct EnergyRefillResult {
    bool success = false;
    bool profileSyncPending = false;
    bool alreadyProcessed = false;
    std::string requestId;
    int gemsSpent = 0;
    int64_t gemsBalance = 0;
    int energyBefore = 0;
    int energyAfter = 0;
    int refillAmount = 0;
    int refillNumberToday = 0;
    int maxRefillsPerDay = 0;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
    std::string errorCode;
    std::string errorMessage;

    QV_RECORD(success, profileSyncPending, alreadyProcessed, requestId, gemsSpent, gemsBalance, energyBefore,
              energyAfter, refillAmount, refillNumberToday, maxRefillsPerDay, trustedProfile, errorCode, errorMessage)
};

struct HeroProgressionRequest {
    int schemaVersion = 3;
    std::string requestId;
    std::string action;  // "level_up", "star_up" or "unlock"
    std::string heroId;
    int requestedLevels = 1;
    int targetLevel = -1;  // the level to reach, -1 when not given

    QV_RECORD(schemaVersion, requestId, action, heroId, requestedLevels, targetLevel)
};

struct HeroProgressionResult {
    bool success = false;
    bool alreadyProcessed = false;
    std::string requestId;
    std::string action;
    std::string heroId;
    std::string heroName;
    int previousLevel = 0;
    int newLevel = 0;
    int levelsGained = 0;
    int previousStars = 0;
    int newStars = 0;
    int goldSpent = 0;
    int shardsSpent = 0;
    int64_t progressionRevision = 0;
    bool isNewUnlock = false;
    std::string instanceId;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
    std::string errorCode;
    std::string errorMessage;
    int retryAfterMs = 0;

    QV_RECORD(success, alreadyProcessed, requestId, action, heroId, heroName, previousLevel, newLevel, levelsGained,
              previousStars, newStars, goldSpent, shardsSpent, progressionRevision, isNewUnlock, instanceId,
              trustedProfile, errorCode, errorMessage, retryAfterMs)
};

// An answer that names the request it answers, with nothing done yet.
inline HeroProgressionResult AnswerTo(const HeroProgressionRequest& request) {
    return {.requestId = request.requestId, .action = request.action, .heroId = request.heroId};
}

struct TrustedUpgradeRequest {
    int schemaVersion = 4;
    std::string requestId;
    // "skill_upgrade", "leader_upgrade", "talent_upgrade", "gear_upgrade", "gear_equip", "gear_unequip" or
    // "gear_equip_best".
    std::string action;
    std::string heroId;
    int skillIndex = -1;  // the skill of a skill upgrade, -1 otherwise
    std::string talentTree;
    int talentNode = -1;  // the talent node, -1 otherwise
    std::string gearInstanceId;
    int gearSlot = -1;  // the GearSlot number concerned, -1 otherwise
    int requestedLevels = 1;
    int targetLevel = -1;  // level to reach, -1 when not given
    bool compactResponse = false;

    QV_RECORD(schemaVersion, requestId, action, heroId, skillIndex, talentTree, talentNode, gearInstanceId, gearSlot,
              requestedLevels, targetLevel, compactResponse)
};

struct TrustedItemBalance {
    std::string itemKey;
    int balance = 0;

    QV_RECORD(itemKey, balance)
};

struct TrustedMaterialSpend {
    std::string itemKey;
    int amount = 0;

    QV_RECORD(itemKey, amount)
};

struct TrustedUpgradeResult {
    bool success = false;
    bool alreadyProcessed = false;
    std::string requestId;
    std::string action;
    std::string heroId;
    int skillIndex = -1;
    std::string talentTree;
    int talentNode = -1;
    std::string talentTokenKey;
    int talentTokensSpent = 0;
    std::string gearInstanceId;
    int gearSlot = -1;
    int previousLevel = 0;
    int newLevel = 0;
    int levelsApplied = 0;
    int requestedLevels = 0;
    int targetLevel = 0;
    bool fullyApplied = false;
    int tomesSpent = 0;
    int goldSpent = 0;
    int64_t finalGold = -1;  // gold balance after, -1 when not reported
    std::vector<TrustedItemBalance> itemBalances;
    int64_t progressionRevision = 0;
    std::vector<TrustedMaterialSpend> materialsSpent;
    int equippedCount = 0;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
    std::string errorCode;
    std::string errorMessage;

    QV_RECORD(success, alreadyProcessed, requestId, action, heroId, skillIndex, talentTree, talentNode, talentTokenKey,
              talentTokensSpent, gearInstanceId, gearSlot, previousLevel, newLevel, levelsApplied, requestedLevels,
              targetLevel, fullyApplied, tomesSpent, goldSpent, finalGold, itemBalances, progressionRevision,
              materialsSpent, equippedCount, trustedProfile, errorCode, errorMessage)
};

// An answer that names the request it answers: its id, action, hero and what the action concerns, and nothing done
// yet.
inline TrustedUpgradeResult AnswerTo(const TrustedUpgradeRequest& request) {
    return {.requestId = request.requestId,
            .action = request.action,
            .heroId = request.heroId,
            .skillIndex = request.skillIndex,
            .talentTree = request.talentTree,
            .talentNode = request.talentNode,
            .gearInstanceId = request.gearInstanceId,
            .gearSlot = request.gearSlot,
            .requestedLevels = request.requestedLevels,
            .targetLevel = request.targetLevel};
}

}  // namespace qv
