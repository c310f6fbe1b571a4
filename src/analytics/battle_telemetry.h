// A battle's life as telemetry sees it: start, result, confirmation and interruption. A breadcrumb in the preference
// store follows the battle in progress, so that the next run can report one that a dying process left behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

struct BattleStart {
    std::string battleType;
    std::string stageId;
    int chapter = 0;
    int stage = 0;
    std::string bossId;
    int bossStage = 0;
    int playerUnits = 0;
    int enemyUnits = 0;
    std::string gameplayStageId;  // the stage id when empty
};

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

inline constexpr const char* BattlePhaseRuntimeStarted = "runtime_started";
inline constexpr const char* BattlePhaseViewsSpawned = "views_spawned";
inline constexpr const char* BattlePhaseInputArmed = "input_armed";
inline constexpr const char* BattlePhaseTutorialShown = "tutorial_shown";
inline constexpr const char* BattlePhaseAutoOn = "auto_on";
inline constexpr const char* BattlePhasePaused = "paused";
inline constexpr const char* BattlePhaseActive = "active";
inline constexpr const char* BattlePhaseArenaResultSubmitting = "arena_result_submitting";
inline constexpr const char* BattlePhaseResultPresentedPending = "result_presented_pending";
inline constexpr const char* BattlePhaseResultProcessing = "result_processing";
inline constexpr const char* BattlePhaseResultVisibleSettling = "result_visible_settling";
inline constexpr const char* BattlePhaseRaidSubmitting = "raid_submitting";

// The start, end and exit are reported only for an authenticated owner, so never with the offline backend.
void TrackBattleStarted(const BattleStart& start);
void UpdateActiveBattlePhase(std::string_view phase);
void TrackBattleCompleted(const BattleCompletion& completion);
void TrackBattleExit(std::string_view action, std::string_view expectedBattleId = {},
                     std::string_view capturedOwnerPlayerId = {});

// Empty unless the signed-in account has a battle in progress.
std::string CurrentBattleId();
// For a caller that settles later: the signed-in player if that battle is theirs and in progress, or else empty.
std::string CaptureActiveBattleOwnerPlayerId(const std::string& expectedBattleId);
void ClearActiveBattle();
void ReportInterruptedBattleIfNeeded();
void ForgetBattleBreadcrumbs();

void TrackBattleStartOutcome(std::string_view stageId, bool success, std::string_view errorCode, float elapsedSeconds,
                             bool timedOut);
void TrackBattleResultConfirmation(const BattleResultConfirmation& confirmation);
void TrackBattleOsInterruption(std::string_view phase, std::string_view trigger, float durationSeconds,
                               bool tutorialBattle, std::string_view battleState);

}  // namespace AnalyticsTracker
}  // namespace qv
