// What kind of battle the player has chosen, as the selection carriers hold it, and what it costs.
#pragma once

#include <optional>

#include "core/enums.h"

namespace qv {

struct BossDefinition;

namespace BattleChoice {

// Null unless a relic boss stage is chosen, and during a raid.
const BossDefinition* RelicBoss();
// A chapter's stage, with no raid, arena match or relic boss chosen over it.
bool IsCampaignStage();
bool IsHardTier();
bool IsDungeon();
bool IsFactionBattleSelected();
std::optional<HeroFactionGroup> TryGetFactionRestriction();
// The element that the squad should counter: a relic boss's, or that of the week's dungeon boss.
std::optional<Element> BossElement();

// Of a stage of the selected chapter; `chapterNumber` counts only when there is none.
int StageEnergyCost(int chapterNumber);
int CurrentBattleEnergyCost();

}  // namespace BattleChoice
}  // namespace qv
