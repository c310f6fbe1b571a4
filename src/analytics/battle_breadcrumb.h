// The stored trace of a battle in progress, bound to the account that started it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/record.h"

namespace qv {

inline constexpr std::string_view ActiveBattlePref = "analytics_active_battle_v1";
// Holds one from an earlier session until its report is delivered.
inline constexpr std::string_view InterruptedBattlePref = "analytics_interrupted_battle_v1";
inline constexpr int BattleBreadcrumbSchemaVersion = 2;
inline constexpr std::string_view kBattlePhaseStarted = "started";

struct BattleBreadcrumb {
    int schemaVersion = 0;
    std::string ownerHash;
    std::string id;
    std::string sessionId;
    std::string battleType;
    std::string stageId;
    std::string gameplayStageId;
    std::string bossId;
    int chapter = 0;
    int stage = 0;
    int bossStage = 0;
    std::string startedClientUtc;
    std::string lastPhase;
    std::string lastPhaseClientUtc;

    // One that cannot be read, or is not valid, is deleted.
    static std::optional<BattleBreadcrumb> Load(std::string_view key);
    static void Clear(std::string_view key);
    // A failure is logged with the warning given.
    bool SaveAs(std::string_view key,
                std::string_view failure = "[Analytics] Battle breadcrumb persistence failed (SaveFailed).") const;
    // Leaves the key alone if it holds another battle by now.
    void DeleteFrom(std::string_view key) const;

    const std::string& GameplayStageId() const { return gameplayStageId.empty() ? stageId : gameplayStageId; }

    QV_RECORD(schemaVersion, ownerHash, id, sessionId, battleType, stageId, gameplayStageId, bossId, chapter, stage,
              bossStage, startedClientUtc, lastPhase, lastPhaseClientUtc)
};

// Any phase that may follow the start.
bool IsAllowedBattlePhase(std::string_view phase);

}  // namespace qv
