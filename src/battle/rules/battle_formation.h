// Where the views of a side stand: hand-placed positions by side and unit count, moved per chapter and stage so that
// the units stand on the painted ground of each background.
#pragma once

#include <string>

#include "base/geometry.h"

namespace qv {

namespace BattleFormation {

// Added to the x of every player-side view, so that the squad clears the left edge of the camera.
constexpr float PLAYER_CAMERA_INSET_X = 96;
constexpr float CHAPTER_1_STAGE_2_UPPER_ENEMY_GROUNDING_Y = -24;
constexpr float CHAPTER_1_STAGE_3_UPPER_ENEMY_GROUNDING_Y = -24;
constexpr float CHAPTER_3_STAGE_5_UPPER_ENEMY_GROUNDING_Y = -24;
constexpr float CHAPTER_3_FORMATION_SPREAD = 0.75f;
constexpr float CHAPTER_3_PATH_CENTER_Y = -30;

// What the battle is fought on. An empty boss id is a campaign battle.
struct Setting {
    std::string relicBossId;
    bool relicBoss = false;
    int chapterNumber = 0;
    int stageNumber = 0;
    std::string stageName;
};

// The adjustments of one side. The grounding applies only to the enemy at index 1.
struct Adjustments {
    float baseY = 0;
    float spread = 1;
    float shiftX = 0;
    float upperEnemyGroundingY = 0;
};

// The position of the view at `index` among `total`. Index 0 stands at the front, towards the other side.
Vec2 GetFormationOffset(int index, int total, bool isPlayer);
// `loneBoss`: the enemy side is a single boss.
Adjustments ChooseAdjustments(const Setting& setting, int total, bool isPlayer, bool loneBoss);
// The anchored position of the view at `index`.
Vec2 Place(const Adjustments& adjustments, int index, int total, bool isPlayer);

}  // namespace BattleFormation
}  // namespace qv
