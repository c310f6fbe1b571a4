// The relic boss and stage that the player has chosen, carried from the boss screens into the battle. Every other mode
// clears it, so that an old choice never leaks into another kind of battle.
#pragma once

#include <string>

namespace qv {

struct BossDefinition;

class BossContext {
public:
    // Stage 0 selects a boss without a stage.
    static void Select(const BossDefinition* boss, int stage);
    static void Clear();

    static const BossDefinition* SelectedBoss();
    static int SelectedStage();
    static bool IsActive();
    // "Boss_IceGolem_7"; empty unless active.
    static std::string GetStageId();
};

}  // namespace qv
