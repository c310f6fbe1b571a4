// The arithmetic of a wave's numbers, once it is settled which balance applies. It is single precision in a fixed
// order, so do not regroup it.
#pragma once

#include "battle/rules/battle_types.h"
#include "campaign/rules/faction_campaign_progression.h"

namespace qv {

struct StageData;

struct EnemyBudget {
    // The campaign stage whose numbers are used.
    int chapter = 1;
    int stage = 1;
    int partySize = 3;
    bool hardBalance = false;
    bool plainCampaign = false;
    bool normalMainCampaign = false;
    bool campaignSpeedScaling = false;
    float dungeonStrength = 1;
    float dungeonPressure = 1;
    FactionCampaignProgression::EncounterShape ascendantShape;

    BattleUnits BuildWave(const StageData& authored, int waveIndex) const;
};

}  // namespace qv
