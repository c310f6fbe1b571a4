// Requests and results of battles and sweeps.
#pragma once

#include "base/record.h"
#include "battle/rules/fight_replay.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/reward_records.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// Sent both to begin a battle and to submit its result.
struct BattleSubmission {
    // One struct serves both calls, so a field that only makes sense at the end of a battle still
    // exists, at its default, when the battle begins.
    int schemaVersion = 2;
    bool supportsArtifacts = true;
    std::string stageId;
    std::vector<std::string> heroInstanceIds;
    // The arena versions and revisions start at 0 or empty, so a submission that leaves them alone
    // names no arena rules.
    int arenaTicketSchemaVersion = 0;
    std::string arenaSnapshotRevision;
    std::string arenaCombatRevision;
    int arenaChallengeRulesVersion = 0;
    int battlePlausibilitySchemaVersion = 1;
    std::string serverPartySnapshotId;
    // When a battle is only beginning there is no outcome yet, so false here is not by itself a
    // defeat.
    bool victory = false;
    std::string analyticsBattleId;
    std::string analyticsBattleType;
    bool analyticsFirstTutorialBattle = false;
    std::string clientSettlementId;
    std::string analyticsGameplayStageId;
    std::string analyticsProgressionStageId;
    std::string analyticsTelemetryStageId;
    // The two client times are text, while other records hold times as integer milliseconds; they
    // have to be parsed before they can be subtracted or compared.
    std::string analyticsBattleStartedClientUtc;
    std::string analyticsResultSubmittedClientUtc;
    int analyticsChapterNumber = 0;
    int analyticsStageNumber = 0;
    bool analyticsBossFight = false;
    bool analyticsDungeonChapter = false;
    // An int holds about 24.8 days of milliseconds, ample for the length of one battle but not for
    // a Unix time.
    int clientElapsedMs = 0;
    int turnsTaken = 0;
    int livingHeroes = 0;
    std::string clientSeed;
    std::string ticket;
    // The approval's seed of the fight's chances, kept with its ticket.
    std::string fightSeed;
    // What the player did in the fight; a result without one (an older game's) reads as an empty log.
    FightLog fightLog;

    // The list has to name every field that is to travel with the record, including fightSeed and
    // fightLog at its end.
    QV_RECORD(schemaVersion, supportsArtifacts, stageId, heroInstanceIds, arenaTicketSchemaVersion,
              arenaSnapshotRevision, arenaCombatRevision, arenaChallengeRulesVersion, battlePlausibilitySchemaVersion,
              serverPartySnapshotId, victory, analyticsBattleId, analyticsBattleType, analyticsFirstTutorialBattle,
              clientSettlementId, analyticsGameplayStageId, analyticsProgressionStageId, analyticsTelemetryStageId,
              analyticsBattleStartedClientUtc, analyticsResultSubmittedClientUtc, analyticsChapterNumber,
              analyticsStageNumber, analyticsBossFight, analyticsDungeonChapter, clientElapsedMs, turnsTaken,
              livingHeroes, clientSeed, ticket, fightSeed, fightLog)
};

// What a won faction battle, or a sweep of them, spent in war orders and earned in tokens.
struct FactionOrderResult {
    // This base has no record list of its own. BattleResult and ServerSweepResult each name these
    // seven fields in their own lists, so a field added here must be added to both.
    int factionOrdersSpent = 0;
    int factionTokensEarned = 0;
    std::string factionTokenItemTypeName;
    int factionWinsTowardNext = 0;
    // Starts at 0, so test it before dividing to show progress: 2 wins of 5 is 40 %, but 0 of 0
    // has no percentage.
    int factionWinsRequired = 0;
    bool factionFirstVictoryTokenAwarded = false;
    bool factionWeeklyStage10TokenAwarded = false;  // the weekly stage-10 token was granted
};

// Uses the plain record macro instead of the extending one, because its base declares no record;
// the inherited faction fields are therefore spelled out in the list.
struct BattleResult : FactionOrderResult {
    bool success = false;
    // Separate from success and from reportedVictory: that a request succeeded, that it was
    // validated and that a victory was reported are three facts to check one by one.
    bool validated = false;
    bool alreadyProcessed = false;
    std::string stageId;
    std::string analyticsBattleId;
    std::string analyticsBattleType;
    bool reportedVictory = false;
    bool analyticsFirstTutorialBattle = false;
    std::string clientSettlementId;
    std::string analyticsGameplayStageId;
    std::string analyticsProgressionStageId;
    std::string analyticsTelemetryStageId;
    std::string analyticsBattleStartedClientUtc;
    std::string analyticsResultSubmittedClientUtc;
    int analyticsChapterNumber = 0;
    int analyticsStageNumber = 0;
    bool analyticsBossFight = false;
    bool analyticsDungeonChapter = false;
    int tutorialAdvanceToStep = 0;
    bool energyRefunded = false;
    bool dungeonProgressSuperseded = false;
    int goldEarned = 0;
    int xpEarned = 0;
    int starsEarned = 0;
    bool firstClear = false;
    std::string hardShardHeroName;
    int hardFirstClearShardsEarned = 0;
    int hardDailyShardsEarned = 0;
    std::string hardDailyShardDay;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
    // Absent is different from present with zero amounts, so test the optional before reading a
    // level reward.
    std::optional<ServerLevelRewardSummary> levelReward;
    std::vector<std::string> dropHeroIds;
    // Add to this vector and to dropItemCounts together. With names {"A", "B"} and counts {1, 3},
    // the drop is one A and three B; a name without its count would shift or overrun the pairing.
    std::vector<std::string> dropItemNames;
    std::vector<int> dropItemCounts;  // counts, parallel to dropItemNames
    std::string errorCode;
    std::string errorMessage;
    int retryAfterMs = 0;

    QV_RECORD(success, validated, alreadyProcessed, stageId, analyticsBattleId, analyticsBattleType, reportedVictory,
              analyticsFirstTutorialBattle, clientSettlementId, analyticsGameplayStageId, analyticsProgressionStageId,
              analyticsTelemetryStageId, analyticsBattleStartedClientUtc, analyticsResultSubmittedClientUtc,
              analyticsChapterNumber, analyticsStageNumber, analyticsBossFight, analyticsDungeonChapter,
              tutorialAdvanceToStep, energyRefunded, dungeonProgressSuperseded, goldEarned, xpEarned, starsEarned,
              firstClear, hardShardHeroName, hardFirstClearShardsEarned, hardDailyShardsEarned, hardDailyShardDay,
              factionOrdersSpent, factionTokensEarned, factionTokenItemTypeName, factionWinsTowardNext,
              factionWinsRequired, factionFirstVictoryTokenAwarded, factionWeeklyStage10TokenAwarded, trustedProfile,
              levelReward, dropHeroIds, dropItemNames, dropItemCounts, errorCode, errorMessage, retryAfterMs)
};

struct SweepRequest {
    int schemaVersion = 2;
    std::string requestId;
    std::string stageId;
    // Starts at 0, so a caller has to set the number of battles it wants.
    int count = 0;

    QV_RECORD(schemaVersion, requestId, stageId, count)
};

// Shares the faction fields with BattleResult but reports a sweep's totals, so its gold and XP
// cover all battlesRun battles together.
struct ServerSweepResult : FactionOrderResult {
    bool success = false;
    bool alreadyProcessed = false;
    bool profileSyncPending = false;
    std::string requestId;
    std::string stageId;
    int battlesRun = 0;
    int energySpent = 0;
    int totalGold = 0;
    // Wider than a single battle's xpEarned because it is a sum: 100 battles of 30,000,000 XP give
    // 3,000,000,000, which is more than an int can hold.
    int64_t totalXp = 0;
    int commonTomesEarned = 0;
    int rareTomesEarned = 0;
    // Read with find() instead of operator[], which inserts a 0 entry for a missing key and would
    // make an unearned shard appear in the list. The same goes for materialsEarned.
    std::map<std::string, int> shardsEarned;
    std::map<std::string, int> materialsEarned;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
    std::optional<ServerLevelRewardSummary> levelReward;
    std::string errorCode;
    std::string errorMessage;
    int retryAfterMs = 0;

    QV_RECORD(success, alreadyProcessed, profileSyncPending, requestId, stageId, battlesRun, energySpent, totalGold,
              totalXp, commonTomesEarned, rareTomesEarned, shardsEarned, materialsEarned, factionOrdersSpent,
              factionTokensEarned, factionTokenItemTypeName, factionWinsTowardNext, factionWinsRequired,
              factionFirstVictoryTokenAwarded, factionWeeklyStage10TokenAwarded, trustedProfile, levelReward, errorCode,
              errorMessage, retryAfterMs)
};

}  // namespace qv
