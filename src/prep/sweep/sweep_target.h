// What is being swept, a stage or a relic boss stage, and what the current player pays for it.
#pragma once

#include "prep/preview/previewed_stage.h"

namespace qv {

struct BossDefinition;

// Has either a stage or a boss.
struct SweepTarget {
    std::optional<PreviewedStage> stage = {};
    const BossDefinition* boss = nullptr;
    int bossStage = 0;

    // A faction stage costs war orders; everything else energy.
    bool IsFaction() const;
    bool IsHardCampaignContext() const;
    // As the server knows it.
    std::string StageId() const;

    int Cost(int count) const;
    int Held() const;
    int MaxAffordableCount() const;
};

}  // namespace qv
