/*
 * Works out where each unit's view stands in two steps. ChooseAdjustments turns the battle's
 * setting into a shift, a spread and a grounding for one side, and Place applies these to the
 * offset that GetFormationOffset reads from the table or computes for larger groups. Nothing is
 * stored, so equal arguments give equal places.
 */
#include "battle/rules/battle_formation.h"

namespace qv::BattleFormation {

namespace {

constexpr const char* kMoonfangGrove = "Moonfang Grove";
constexpr const char* kFrostspireSummit = "Frostspire Summit";

// The player's side; the enemies mirror x. Rows past the count repeat the last place.
constexpr Vec2 kFormations[][4] = {
    {{0, 0}},
    {{120, -60}, {-60, 60}},
    {{130, 0}, {-60, 110}, {-60, -110}},
    {{130, 0}, {0, 130}, {0, -130}, {-100, 0}},
};

float CampaignBaseY(int chapter, int stage) {
    if (chapter == 6) return 120;
    if (chapter == 10 && stage >= 1 && stage <= 3) return 70;
    if (chapter == 3) return CHAPTER_3_PATH_CENTER_Y;
    return 0;
}

float UpperEnemyGrounding(int total, int chapter, int stage) {
    if (total == 2 && chapter == 1 && stage == 2) return CHAPTER_1_STAGE_2_UPPER_ENEMY_GROUNDING_Y;
    if (total == 2 && chapter == 1 && stage == 3) return CHAPTER_1_STAGE_3_UPPER_ENEMY_GROUNDING_Y;
    if (total == 3 && chapter == 3 && stage == 5) return CHAPTER_3_STAGE_5_UPPER_ENEMY_GROUNDING_Y;
    return 0;
}

// A lone boss stands where its stage's painting leaves room for it.
void PlaceLoneBoss(const Setting& setting, Adjustments& out) {
    const auto low = [&out] {
        out.baseY = -82;
        out.shiftX = -34;
    };
    const int c = setting.chapterNumber;
    const int t = setting.stageNumber;
    // The first match wins: chapter and stage are tested before the names, and a boss that matches
    // no case keeps the height the campaign gave it.
    if (c == 1 && t == 10) return low();
    if (c == 2 && t == 10) {
        if (setting.stageName == kMoonfangGrove) return low();
        out.baseY = 68;
        return;
    }
    if (setting.stageName == kMoonfangGrove) return low();
    if (setting.stageName == kFrostspireSummit) {
        out.baseY = 68;
    } else if (c == 10 && t == 3) {
        out.baseY = 105;
    }
}

}  // namespace

Vec2 GetFormationOffset(int index, int total, bool isPlayer) {
    const float side = isPlayer ? 1.0f : -1.0f;
    // Five or more stand in one column, 110 apart and centred on 0: for a total of 5, y runs from
    // -220 to 220. There is no x to mirror.
    if (total >= 5) return {0, 110.0f * index - 55.0f * (total - 1)};
    const int row = total <= 1 ? 0 : total - 1;
    // An index outside the group is held to its first or last place, which also keeps the read
    // inside the table's row.
    const int column = index < 0 ? 0 : index > row ? row : index;
    const Vec2 place = kFormations[row][total <= 1 ? 0 : column];
    return {place.x * side, place.y};
}

Adjustments ChooseAdjustments(const Setting& setting, int total, bool isPlayer, bool loneBoss) {
    Adjustments out;
    // A relic battle takes nothing from the chapter and stage numbers, so it returns before they
    // are used.
    if (setting.relicBoss) {
        if (setting.relicBossId == "TempestWyvern") {
            out.baseY = 86;
            out.spread = 0.78f;
        }
        return out;
    }
    const int c = setting.chapterNumber;
    const int t = setting.stageNumber;
    if (!isPlayer) out.upperEnemyGroundingY = UpperEnemyGrounding(total, c, t);
    if (c == 3) out.spread = CHAPTER_3_FORMATION_SPREAD;
    out.baseY = CampaignBaseY(c, t);
    // Has to follow CampaignBaseY, whose height it may replace.
    if (!isPlayer && total == 1 && loneBoss) PlaceLoneBoss(setting, out);
    return out;
}

// The spread scales only y. For the enemy at index 1 of three in chapter 3, stage 5, the offset is
// (60, 110), so y is -30 + 0.75 * 110 - 24 = 28.5 and x stays 60.
Vec2 Place(const Adjustments& adjustments, int index, int total, bool isPlayer) {
    const Vec2 offset = GetFormationOffset(index, total, isPlayer);
    const float x = adjustments.shiftX + offset.x + (isPlayer ? PLAYER_CAMERA_INSET_X : 0);
    const float grounding = !isPlayer && index == 1 ? adjustments.upperEnemyGroundingY : 0;
    return {x, adjustments.baseY + adjustments.spread * offset.y + grounding};
}

}  // namespace qv::BattleFormation
