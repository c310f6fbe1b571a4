// Gives the boss of a chapter's last stage, or of a dungeon stage balanced like one, its scripted abilities.
#pragma once

#include <vector>

#include "battle/rules/battle_types.h"
#include "battle/rules/boss_ability_config.h"

namespace qv {

class Fight;
struct StageChoice;

// Not for relic boss fights, whose abilities come from the boss's definition.
class CampaignBossMechanics {
public:
    explicit CampaignBossMechanics(const StageChoice& choice);

    // Call at every turn start: each boss gets its abilities once, at the first at which it is alive.
    void TryAttachCampaignBossMechanics(Fight& battle);

private:
    std::vector<BossAbilityConfig> _abilities;
    BattleUnitPtr _campaignMechBoss;
};

}  // namespace qv
