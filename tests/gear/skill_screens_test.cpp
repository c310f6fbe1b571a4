/*
 * Checks the ways a hero's skill can be raised: the panel with a row per skill, the popup behind a
 * skill's medallion, and an older row that buys through the panel. Give sets the tomes and gold,
 * the taps spend them, and the tests read the skill level and what is left. The preview line is
 * checked on its own, without a screen.
 */
#include <gmock/gmock.h>

#include "economy/optimistic_upgrade_coordinator.h"
#include "gear/gear_fixture.h"
#include "gear/legacy/skill_upgrade_row.h"
#include "gear/skill_circle_sprites.h"
#include "gear/skill_info_popup.h"
#include "gear/skill_offer.h"
#include "support/toast_cover.h"

namespace qv::test {
namespace {

class SkillScreensTest : public GearScreenTest {
protected:
    // Sets both amounts instead of adding to them, so a test can also lower them halfway through.
    void Give(int tomes, int gold) {
        profile->SetItemCount("SkillTomeRare", tomes);
        profile->gold = gold;
    }
};

TEST(SkillPreviewTest, NamesWhatTheNextLevelChanges) {
    SkillData skill;
    skill.damageMultiplier = 1.8f;
    skill.cooldownTurns = 3;
    EXPECT_EQ(BuildUpgradePreviewLine(skill, 2),
              "<b><color=#b8d7ff>NEXT LV:</color></b> <color=#ffd84a>198%</color> -> "
              "<color=#79f0a2>216%</color> dmg");
    EXPECT_TRUE(BuildUpgradePreviewLine(skill, 3).ends_with("CD <color=#ffd84a>3</color> -> <color=#79f0a2>2</color>"));
    skill.damageMultiplier = 0;
    EXPECT_EQ(BuildUpgradePreviewLine(skill, 1), "<color=#9eb8c4>Next: no stat change</color>");
}

TEST(SkillCircleSpritesTest, AreInTheCatalogue) {
    EXPECT_TRUE(SkillCircleSprites::Circle() && SkillCircleSprites::Ring());
}

// One level costs a tome and 5,000 gold, which leaves 45,000. The remaining three tomes and all of
// that gold then take the skill from level 2 to 5. The max button asks for confirmation with the
// cost, while the single level is bought at once.
TEST_F(SkillScreensTest, ThePanelSellsOneLevelOrAllThatAreAffordable) {
    Give(4, 50'000);
    OpenTab("SKILLS");
    Tap("UPGRADE SKILLS");
    EXPECT_TRUE(Sees("4 TOME + 50K G"));
    Shot("skill_panel");
    Tap("@SkillRow_1/UpgradeOneButton");
    EXPECT_TRUE(Sees("Upgraded to level 2!"));
    EXPECT_EQ(profile->gold, 45'000);

    Tap("@SkillRow_1/UpgradeMaxButton");
    EXPECT_TRUE(Sees("Cost: 3x RARE Skill Tome"));
    Tap("UPGRADE");
    EXPECT_EQ(profile->GetSkillLevel(kDiza, 1), 5);
    EXPECT_EQ(profile->gold, 0);
    // Nothing is left to pay with, so the tap on another skill must leave it at level 1.
    Tap("@SkillRow_0/UpgradeOneButton");
    EXPECT_EQ(profile->GetSkillLevel(kDiza, 0), 1);
    Shot("skill_panel_spent");
    Tap("CLOSE");
    EXPECT_FALSE(SkillUpgradePanel::Instance()->IsShown());
}

TEST_F(SkillScreensTest, TheMedallionPopupSaysWhatIsMissingAndFollowsTheProfile) {
    OpenTab("SKILLS");
    Tap("@SkillSlot_2");
    // The popup is already open and the profile is changed behind its back, so the event has to be
    // raised for it to show the new amounts.
    const auto receive = [&](int tomes, int gold) {
        Give(tomes, gold);
        OptimisticUpgradeCoordinator::ProfileChanged().Raise();
        game.Wait(0.1);
    };
    // A gray button says what the next level lacks, in a message that keeps off the popup, which leaves it room only
    // over its title.
    EXPECT_TRUE(Sees("NEED 1"));
    Tap("NEED 1");
    EXPECT_TRUE(Sees("Not enough tomes for the next level."));
    // Gives the message time to reach its place before its cover is measured.
    game.Wait(0.6);
    EXPECT_THAT(WhatTheToastCovers(*Scenes::Find(SkillInfoPopup::RootName)), testing::IsEmpty());
    // The tome is there but the gold is one short of the 5,000 for the first level, so the button
    // moves on from tomes to gold.
    receive(1, 4999);
    EXPECT_TRUE(Sees("NEED GOLD"));
    Tap("NEED GOLD");
    EXPECT_TRUE(Sees("Not enough gold for the next level."));
    receive(4, 50'000);
    Shot("skill_popup");
    Tap("+1 LEVEL");
    EXPECT_TRUE(Sees("Skill upgraded to level 2!"));
    Tap("@MaxButton");
    Tap("UPGRADE");
    EXPECT_TRUE(Sees("Skill fully upgraded"));
    EXPECT_EQ(profile->GetItemCount("SkillTomeRare"), 0);

    // This tap leaves the popup open with its MAXED button, whereas the one at 100,900 below
    // closes it.
    Tap("960,540");
    EXPECT_TRUE(Sees("MAXED"));
    Tap("MAXED");
    EXPECT_TRUE(Sees("This skill is at its highest level."));
    Tap("100,900");
    EXPECT_FALSE(Sees("MAXED"));
}

TEST_F(SkillScreensTest, TheOlderRowBuysThroughThePanel) {
    Give(1, 5000);
    OpenTab("SKILLS");
    // The panel has to be open first, since the older row is handed its instance.
    Tap("UPGRADE SKILLS");
    const Widget row = Widget::Overlay("Older", 100).Add("Row").Size({1400, 100});
    row.With<legacy::SkillUpgradeRow>().Setup(*HeroDatabase::GetById(kDiza)->skills[2], 2, 1,
                                              SkillUpgradePanel::Instance());
    // The profile holds one rare tome, so the button for the uncommon one must buy nothing. The
    // rare one then buys level 2 with the same tome and the 5,000 gold.
    Tap("@Row/SkillTomeUncommon");
    EXPECT_EQ(profile->GetSkillLevel(kDiza, 2), 1);
    Shot("skill_row");
    Tap("@Row/SkillTomeRare");
    EXPECT_EQ(profile->GetSkillLevel(kDiza, 2), 2);
}

}  // namespace
}  // namespace qv::test
