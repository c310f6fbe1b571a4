// Which battle is being fought. The setup fills it in, and everything after it reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct BattleSession {
    // "3-7", "Boss_IceGolem_7", or "PvP_" or "Raid_" and an id.
    std::string currentStageId;
    // The key of the stage's clear and stars. Only chapters' stages have one.
    std::string progressionStageId;
    // What the backend approves and settles, where that is not the current id.
    std::string authorityStageId;
    // "campaign", "dungeon", "boss", "raid" or "arena".
    std::string battleType = "campaign";
    bool isFirstTutorialBattle = false;
    // The squad in order, leader first, as its start was approved: the result names it again.
    std::vector<std::string> heroIds;
    float startedRealtime = 0;
    int sceneHandle = -1;
    // The seed of the fight's chances as decimal text: the approval's online, else one that the device draws.
    std::string fightSeed;

    // Notes the kind of battle and the moment its combat starts.
    void Begin(std::string type);
    // The fight's seed, drawn and kept here when the approval gave none.
    uint64_t FightSeed();
    float ElapsedSeconds() const;
    std::string SubmittedStageId() const;
    std::string ResolveBattleTelemetryStageId() const;
    // The numbers that the result shows; both at least 1.
    int ResolveResultChapterNumber() const;
    int ResolveResultStageNumber() const;
};

// The number at that place of an id such as "3-7": 0 is the chapter, 1 the stage. 0 when there is none.
int StageIdNumber(const std::string& stageId, int place);

}  // namespace qv
