/*
 * Checks where the units of each side stand. A setting of chapter, stage and relic boss is first
 * turned into adjustments, and these are then applied to each index of a formation. Tables give
 * the expected points for whole sides and for a lone boss, and the last test asks the underlying
 * offsets directly.
 */
#include <gmock/gmock.h>

#include "battle/rules/battle_formation.h"

namespace qv::test {
namespace {

using namespace BattleFormation;

// The expected list needs exactly as many points as total, in index order; a mismatch fails before
// any point is compared.
struct Case {
    const char* name;
    Setting setting;
    int total;
    bool isPlayer;
    bool loneBoss;
    std::vector<Vec2> expected;
};

// The adjustments are chosen once for the side and shared by its units; only the index changes
// from one call to the next.
std::vector<Vec2> PlaceAll(const Case& c) {
    const Adjustments adjustments = ChooseAdjustments(c.setting, c.total, c.isPlayer, c.loneBoss);
    std::vector<Vec2> places;
    for (int i = 0; i < c.total; ++i) places.push_back(Place(adjustments, i, c.total, c.isPlayer));
    return places;
}

TEST(BattleFormation, StandsEachSideOnItsGroundByChapterAndStage) {
    // The baseline, with no shift by chapter. Heroes stand as the enemies mirrored in x and moved
    // by 96: enemy x of -130 and 60 become 130 + 96 = 226 and -60 + 96 = 36.
    const Setting plain{.chapterNumber = 2, .stageNumber = 4};
    // Heights shrink to three quarters and drop by 30: 110 * 0.75 - 30 = 52.5, and -110 * 0.75 -
    // 30 = -112.5. Stage 5 lowers the upper enemy by a further 24, to 28.5, and leaves the heroes
    // alone.
    const Setting third{.chapterNumber = 3, .stageNumber = 4};
    const Setting thirdFifth{.chapterNumber = 3, .stageNumber = 5};
    // Same chapter and stage as above, so a leak of the chapter's rule would show. Its own rule
    // gives 86 + 110 * 0.78 = 171.8.
    const Setting wyvern{.relicBossId = "TempestWyvern", .relicBoss = true, .chapterNumber = 3, .stageNumber = 5};
    const Case cases[] = {
        {"one hero", plain, 1, true, false, {{96, 0}}},
        {"one enemy", plain, 1, false, false, {{0, 0}}},
        {"three heroes", plain, 3, true, false, {{226, 0}, {36, 110}, {36, -110}}},
        {"three enemies", plain, 3, false, false, {{-130, 0}, {60, 110}, {60, -110}}},
        {"four enemies", plain, 4, false, false, {{-130, 0}, {0, 130}, {0, -130}, {100, 0}}},
        {"five enemies", plain, 5, false, false, {{0, -220}, {0, -110}, {0, 0}, {0, 110}, {0, 220}}},
        {"chapter 3 enemies", third, 3, false, false, {{-130, -30}, {60, 52.5f}, {60, -112.5f}}},
        {"chapter 3 stage 5 grounds the upper enemy",
         thirdFifth,
         3,
         false,
         false,
         {{-130, -30}, {60, 28.5f}, {60, -112.5f}}},
        {"chapter 3 stage 5 heroes are not grounded",
         thirdFifth,
         3,
         true,
         false,
         {{226, -30}, {36, 52.5f}, {36, -112.5f}}},
        {"chapter 1 stage 2 pair", {.chapterNumber = 1, .stageNumber = 2}, 2, false, false, {{-120, -60}, {60, 36}}},
        {"chapter 6 rises", {.chapterNumber = 6, .stageNumber = 1}, 1, true, false, {{96, 120}}},
        {"chapter 10 stage 2 rises", {.chapterNumber = 10, .stageNumber = 2}, 1, false, false, {{0, 70}}},
        {"chapter 10 stage 4 does not", {.chapterNumber = 10, .stageNumber = 4}, 1, false, false, {{0, 0}}},
        {"relic wyvern ignores the chapter", wyvern, 3, false, false, {{-130, 86}, {60, 171.8f}, {60, 0.2f}}},
        {"other relic boss",
         {.relicBossId = "IceGolem", .relicBoss = true, .chapterNumber = 6},
         1,
         false,
         true,
         {{0, 0}}},
    };
    for (const Case& c : cases) {
        const std::vector<Vec2> places = PlaceAll(c);
        ASSERT_EQ(places.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_NEAR(places[i].x, c.expected[i].x, 1e-3) << c.name << " #" << i;
            EXPECT_NEAR(places[i].y, c.expected[i].y, 1e-3) << c.name << " #" << i;
        }
    }
}

TEST(BattleFormation, PlacesALoneBossByItsStage) {
    struct BossCase {
        Setting setting;
        bool loneBoss;
        Vec2 expected;
    };
    // The same stage 1-10 with and without the flag shows that the boss's shift hangs on loneBoss.
    // In chapters 2 and 7 it is the stage name that picks the place, and the same name gives the
    // same place in both.
    const BossCase cases[] = {
        {{.chapterNumber = 1, .stageNumber = 10}, true, {-34, -82}},
        {{.chapterNumber = 1, .stageNumber = 10}, false, {0, 0}},
        {{.chapterNumber = 2, .stageNumber = 10, .stageName = "Frostspire Summit"}, true, {0, 68}},
        {{.chapterNumber = 2, .stageNumber = 10, .stageName = "Moonfang Grove"}, true, {-34, -82}},
        {{.chapterNumber = 7, .stageNumber = 4, .stageName = "Moonfang Grove"}, true, {-34, -82}},
        {{.chapterNumber = 7, .stageNumber = 4, .stageName = "Frostspire Summit"}, true, {0, 68}},
        {{.chapterNumber = 10, .stageNumber = 3}, true, {0, 105}},
        {{.chapterNumber = 6, .stageNumber = 5}, true, {0, 120}},
    };
    for (const BossCase& c : cases) {
        const Vec2 place = Place(ChooseAdjustments(c.setting, 1, false, c.loneBoss), 0, 1, false);
        EXPECT_NEAR(place.x, c.expected.x, 1e-3) << c.setting.chapterNumber << "-" << c.setting.stageNumber;
        EXPECT_NEAR(place.y, c.expected.y, 1e-3) << c.setting.chapterNumber << "-" << c.setting.stageNumber;
    }
}

TEST(BattleFormation, IndicesPastTheTableTakeTheLastPlace) {
    // Three units have the indices 0 to 2, so index 3 gets the place of index 2, at -110. Likewise
    // index 2 of a pair gets the second place, at 60.
    EXPECT_NEAR(GetFormationOffset(3, 3, true).y, -110, 1e-3);
    EXPECT_NEAR(GetFormationOffset(2, 2, false).x, 60, 1e-3);
}

}  // namespace
}  // namespace qv::test
