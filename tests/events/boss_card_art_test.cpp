/*
 * Checks the rules behind the boss cards: tints and flags by rarity, the drawn rounded rectangle,
 * stage progress, and the safe area beside screen cut-outs. Each test calls static functions or a
 * plain struct with values made on the spot, so no scene or server is needed. Many of the cases
 * are edges: an unknown rarity, no profile, a boss without stages, or a safe area that is too
 * narrow.
 */
#include <gtest/gtest.h>

#include "core/profile/player_profile.h"
#include "events/boss/boss_card.h"
#include "events/boss/boss_card_layout_v2.h"
#include "events/boss/boss_card_sprites.h"
#include "events/boss/boss_command_center_safe_area.h"
#include "events/boss/rules/boss_definition.h"
#include "events/boss/rules/boss_stage_progress.h"

namespace qv {
namespace {

TEST(BossCardArt, TiersTintAndFlag) {
    EXPECT_EQ(BossCard::RarityTint(Rarity::Legendary), (Color{1.0f, 0.82f, 0.38f, 1}));
    EXPECT_EQ(BossCard::RarityTint(Rarity::Uncommon), (Color{0.3f, 0.85f, 0.4f, 1}));
    // A rarity outside the enum falls back to white here, and to the green flag below.
    EXPECT_EQ(BossCard::RarityTint(static_cast<Rarity>(9)), (Color{1, 1, 1, 1}));
    const BossCardSprites sprites{.flagGreen = "ui/boss_flag_green",
                                  .flagBlue = "ui/boss_flag_blue",
                                  .flagPurple = "ui/boss_flag_purple",
                                  .flagRed = "ui/boss_flag_red"};
    EXPECT_EQ(sprites.GetFlagForRarity(Rarity::Legendary).Name(), "boss_flag_red");
    EXPECT_EQ(sprites.GetFlagForRarity(Rarity::Common).Name(), "boss_flag_green");
    EXPECT_EQ(sprites.GetFlagForRarity(static_cast<Rarity>(9)).Name(), "boss_flag_green");
    EXPECT_TRUE(BossCard::LoadFlagSpriteForTier(Rarity::Epic));
}

TEST(BossCardArt, TheRoundedRectangleIsMadeOnceWithSoftCorners) {
    EXPECT_EQ(BossCardLayoutV2::RoundedRectSprite(), BossCardLayoutV2::RoundedRectSprite());
    EXPECT_EQ(BossCardLayoutV2::RoundedRectSprite().Border().left, 46);
    // Opposite corners lie outside the curve and are clear, while the middle is solid.
    EXPECT_EQ(BossCardLayoutV2::RoundedRectAlpha(0, 0), 0);
    EXPECT_EQ(BossCardLayoutV2::RoundedRectAlpha(64, 64), 1);
    EXPECT_EQ(BossCardLayoutV2::RoundedRectAlpha(127, 127), 0);
    // The outermost row is the soft edge, half covered.
    EXPECT_EQ(BossCardLayoutV2::RoundedRectAlpha(64, 0), 0.5f);
    EXPECT_EQ(BossCardLayoutV2::RoundedRectAlpha(64, 1), 1);
}

TEST(BossStageProgress, CountsClearsAndFindsTheNextStage) {
    BossDefinition boss;
    boss.bossId = "IceGolem";
    // The number of multipliers is the number of stages.
    boss.stageStatMultipliers.assign(10, 1);
    PlayerProfile profile;
    for (const char* id : {"Boss_IceGolem_1", "Boss_IceGolem_2", "Boss_IceGolem_4"})
        profile.clearedStages.push_back(id);
    EXPECT_EQ(BossStageProgress::ClearedStageCount(&boss, &profile), 3);
    // Stages 1, 2 and 4 are cleared, so the count is 3, and the first gap happens to be stage 3
    // too.
    EXPECT_EQ(BossStageProgress::FirstUnclearedStage(&boss, &profile), 3);
    EXPECT_TRUE(BossStageProgress::IsUnlocked(&boss, &profile, 3));
    // Stage 4 stays locked although it was cleared itself, because stage 3 before it was not.
    EXPECT_FALSE(BossStageProgress::IsUnlocked(&boss, &profile, 4));
    // A missing profile counts as one with nothing cleared, which leaves the first stage open.
    EXPECT_TRUE(BossStageProgress::IsUnlocked(&boss, nullptr, 1));
    EXPECT_EQ(BossStageProgress::FirstUnclearedStage(&boss, nullptr), 1);

    for (int stage = 1; stage <= 10; ++stage)
        profile.clearedStages.push_back(BossStageProgress::BossStageKey(boss, stage));
    // With everything cleared the answer stays on the last stage and does not run on to 11. The
    // keys of stages 1, 2 and 4 are now in the list twice, which does no harm.
    EXPECT_EQ(BossStageProgress::FirstUnclearedStage(&boss, &profile), 10);
    boss.stageStatMultipliers.clear();
    // A boss without multipliers still has one stage.
    EXPECT_EQ(BossStageProgress::StageCount(&boss), 1);
    EXPECT_NEAR(BossStageProgress::BossDropChance(&boss, 3), 0.65f, 1e-6f);
    EXPECT_EQ(BossStageProgress::BossDropChance(&boss, 10), 1);
}

TEST(BossCommandCenterSafeArea, ASideCutoutWidensItsSideUnlessTooLittleIsLeft) {
    const Vec2 screen{2400, 1080};
    const Rect whole{0, 0, 2400, 1080};
    // The cut-out ends at 90, and a margin of 12.96 is added: 102.96. On the right the same margin
    // is taken off the cut-out's near edge, 2300.
    const Rect left = BossCommandCenterSafeArea::ResolveHorizontalSafeArea(screen, whole, {{0, 400, 90, 200}});
    EXPECT_NEAR(left.x, 102.96f, 1e-3f);
    EXPECT_NEAR(left.Right(), 2400, 1e-3f);
    const Rect right = BossCommandCenterSafeArea::ResolveHorizontalSafeArea(screen, whole, {{2300, 0, 100, 80}});
    EXPECT_NEAR(right.Right(), 2300 - 12.96f, 1e-3f);
    // A cut-out in the middle third is not at a side.
    EXPECT_EQ(BossCommandCenterSafeArea::ResolveHorizontalSafeArea(screen, whole, {{1100, 0, 200, 80}}), whole);
    // A safe area of 1000 out of 2400 is too narrow to use, so the whole screen is given back.
    EXPECT_EQ(BossCommandCenterSafeArea::ResolveHorizontalSafeArea(screen, {0, 0, 1000, 1080}, {}), whole);
}

}  // namespace
}  // namespace qv
