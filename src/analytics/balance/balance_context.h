// What kind of battle is starting, and the balance numbers that are in force for it.
#pragma once

#include <string>

namespace qv {

class BattleManager;

struct BalanceContext {
    std::string mode = "other";
    std::string bossId;
    int chapter = 0;  // as authored, like the stage
    int stage = 0;
    int bossStage = 0;
    int bossBalanceChapter = 0;
    int recCP = 0;
    int budgetCP = 0;
    float forMul = 1;
    float ramp = 1;
    float bossStatMul = 1;
    float campaignSpeedMul = 1;
    int energyCost = 0;
    bool tier2 = false;
    std::string hardCampaignBalanceRevision;
    int dungeonWeekIndex = -1;
    std::string bossElementGroup;
    int totalWavesExpected = 0;  // 0 while unknown
    std::string ctxMissing;
    int playerLevel = 0;
    int xpCurveVersion = 0;
    int rosterCP = 0;

    // From the arena, raid, boss or campaign selection, in that order.
    static BalanceContext Capture(const BattleManager& manager);

    std::string_view DifficultyTier() const;
    bool IsCampaign() const { return mode == "campaign"; }
    bool IsBoss() const { return mode == "boss"; }
};

}  // namespace qv
