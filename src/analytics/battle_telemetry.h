// A battle's life as telemetry sees it: start, result, confirmation and interruption.
#pragma once

#include <string>

namespace qv {

struct BattleResultConfirmation {
    std::string stageId;
    std::string battleType;
    bool reportedVictory = false;
    bool success = false;
    bool validated = false;
    std::string errorCode;
    bool timedOut = false;
    bool tutorialBattle = false;
    float elapsedSeconds = 0;
    bool alreadyProcessed = false;
    bool pendingOutbox = false;
    std::string battleId;
    bool recoveredOutbox = false;
    std::string settlementSource;
    std::string settlementId;
    std::string submittedClientUtc;
};

struct BattleCompletion {
    std::string battleType;
    std::string stageId;
    bool victory = false;
    int stars = 0;
    int64_t goldEarned = 0;
    int64_t xpEarned = 0;
    std::string gameplayStageId;
    std::string expectedBattleId;
    float durationSeconds = 0;
    std::string capturedOwnerPlayerId;
};

namespace AnalyticsTracker {

std::string CaptureActiveBattleOwnerPlayerId(const std::string& battleId);
void TrackBattleResultConfirmation(const BattleResultConfirmation& confirmation);
void TrackBattleCompleted(const BattleCompletion& completion);

}  // namespace AnalyticsTracker
}  // namespace qv
