// The reward lines that many results share, and the claim of a star milestone.
#pragma once

#include "base/record.h"
#include "core/profile/trusted_profile_snapshot.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

// One reward line, carried in lists by ChestOpenResult and WeeklyArenaProgressClaimResult. The
// three flags start false, so a line that sets none of them is described by key and amount alone.
struct ServerLootDrop {
    std::string key;
    int amount = 0;
    bool isGold = false;
    bool isGems = false;
    bool isEnergy = false;

    QV_RECORD(key, amount, isGold, isGems, isEnergy)
};

struct StarRewardGrant {
    // The reward kind, for example "Gold", "Gems", "Energy" or "Item".
    std::string type;
    std::string id;
    std::string displayName;
    int amount = 0;

    QV_RECORD(type, id, displayName, amount)
};

// The player level-ups that an operation caused.
struct ServerLevelRewardSummary {
    // Three independent fields: the struct does not derive levelsGained from the other two, so
    // code that fills it by hand has to set all three.
    int previousLevel = 0;
    int newLevel = 0;
    int levelsGained = 0;
    int gold = 0;
    int gems = 0;
    int maxEnergyIncrease = 0;
    bool fullRefill = false;
    std::string itemKey;
    int itemAmount = 0;
    int xpCurveVersion = 0;
    std::string xpSource;
    bool firstLevel60 = false;
    bool firstLevel120 = false;
    int accountAgeDays = 0;
    std::string accountAgeBasis;

    QV_RECORD(previousLevel, newLevel, levelsGained, gold, gems, maxEnergyIncrease, fullRefill, itemKey, itemAmount,
              xpCurveVersion, xpSource, firstLevel60, firstLevel120, accountAgeDays, accountAgeBasis)
};

// AnswerTo copies every field of this request except schemaVersion into the result.
struct StarRewardClaimRequest {
    int schemaVersion = 2;
    std::string requestId;
    std::string kind;  // "chapter", "hard_chapter" or "boss"
    int chapterNumber = 0;
    std::string bossId;
    int threshold = 0;
    // Starts at the same kNoWeek as the result's field, so a claim without a week and its answer
    // agree.
    int dungeonWeek = kNoWeek;

    QV_RECORD(schemaVersion, requestId, kind, chapterNumber, bossId, threshold, dungeonWeek)
};

struct StarRewardClaimResult {
    bool success = false;
    bool alreadyProcessed = false;
    bool profileSyncPending = false;
    std::string requestId;
    std::string kind;
    int chapterNumber = 0;
    std::string bossId;
    int threshold = 0;
    int dungeonWeek = kNoWeek;
    int earnedStars = 0;
    std::vector<StarRewardGrant> rewards;
    std::vector<std::string> claimedChapterRewards;
    std::vector<std::string> claimedBossRewards;
    // Null until a snapshot is attached, so test it before use. Copies of the result share one
    // snapshot.
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
    std::string errorCode;
    std::string errorMessage;

    QV_RECORD(success, alreadyProcessed, profileSyncPending, requestId, kind, chapterNumber, bossId, threshold,
              dungeonWeek, earnedStars, rewards, claimedChapterRewards, claimedBossRewards, trustedProfile, errorCode,
              errorMessage)
};

// An answer that names the claim it answers, with nothing granted yet.
inline StarRewardClaimResult AnswerTo(const StarRewardClaimRequest& request) {
    // Designated initializers must follow the declaration order of StarRewardClaimResult, so
    // reordering its fields breaks this code. Fields not named keep their defaults: a request with
    // kind "boss" and threshold 15 gives an answer with that kind and threshold, success false,
    // earnedStars 0 and no rewards.
    return {.requestId = request.requestId,
            .kind = request.kind,
            .chapterNumber = request.chapterNumber,
            .bossId = request.bossId,
            .threshold = request.threshold,
            .dungeonWeek = request.dungeonWeek};
}

}  // namespace qv
