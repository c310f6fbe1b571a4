/*
 * Drives the relic boss screens in a running game and reads back their texts, button states and
 * pictures. Most tests load a scene, tap, wait and look nodes up by path; one builds the command
 * center layout directly, to choose its boss list and player level. The profile supplies the level
 * and the cleared stages, and tests write to it before the screen that reads it is built.
 * BossContext carries the chosen boss and stage between scenes, so it is checked along with what
 * is shown.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "campaign/stage_map_fixture.h"
#include "engine/assets/assets.h"
#include "engine/host/window.h"
#include "engine/scene/scenes.h"
#include "engine/ui/image.h"
#include "events/boss/boss_context.h"
#include "events/boss/boss_database.h"
#include "events/boss/boss_stage_select_controller.h"
#include "events/boss/bosses_controller.h"
#include "events/boss/rules/boss_definition.h"
#include "platform/prefs.h"
#include "support/screen_faults.h"
#include "tutorial/relic_boss_onboarding.h"
#include "ui/common/sweep_dialog_assets.h"

namespace qv {
namespace {

class RelicBossScreens : public test::StageMapTest {
protected:
    RelicBossScreens() {
        // Level 20 opens the first boss but stays below the 32 and 38 that the other two ask for.
        profile->playerLevel = 20;
        // Keeps the introduction off the screens under test; the test of the introduction itself
        // undoes this.
        RelicBossOnboarding::MarkIntroDone();
    }

    // Writes each stage both to the cleared list and to the star record, under the id that
    // BossContext also gives, such as Boss_IceGolem_3. Duplicates are not looked for, so a stage
    // passed twice is listed twice.
    void ClearBossStages(const std::string& bossId, std::initializer_list<int> stages) {
        for (const int stage : stages) {
            const std::string id = fmt::format("Boss_{}_{}", bossId, stage);
            profile->clearedStages.push_back(id);
            profile->SetStarsForStage(id, 3);
        }
    }
    // Both accessors dereference what the search returns, so the matching scene has to be loaded
    // first.
    static BossesController& Bosses() { return *Scenes::FindComponent<BossesController>(); }
    static BossStageSelectController& Stages() { return *Scenes::FindComponent<BossStageSelectController>(); }
    // The lines of the buttons on screen that cannot be pressed and still wear a live face.
    static std::vector<std::string> LockedLookingLive() {
        std::vector<std::string> lines;
        // Other kinds of fault are passed over, so an empty result speaks for locked buttons
        // alone.
        for (const test::ScreenFault& fault : test::FindScreenFaults(0)) {
            if (fault.kind == test::ScreenFault::Kind::LockedLooksLive) lines.push_back(fault.line);
        }
        return lines;
    }
    // Reads the button's state instead of tapping it, so asking does not leave the stage grid. The
    // stage must have a node there, since the result is dereferenced.
    static bool StageOpen(int stage) {
        return Scenes::Find(fmt::format("StageGrid/Stage_{}", stage))->GetComponent<Button>()->IsInteractable();
    }
};

TEST_F(RelicBossScreens, TheMainMenuLeadsToTheRosterWhoseLockedBossesSayTheirLevel) {
    game.Load("MainMenu");
    game.Wait(1);
    game.Tap("@Button_BossDungeon");
    game.UntilScene("Bosses", 5);
    game.Wait(1);
    Shot("bosses_roster");
    EXPECT_TRUE(Sees("RELIC BOSSES"));
    // With nothing cleared the row names the stage to play next, 1, and not a count of clears.
    EXPECT_EQ(TextAt("BossCard_IceGolem/ProgressText"), "STAGE 1 / 20");
    EXPECT_EQ(TextAt("BossCard_Demon02/ProgressText"), "REACH LEVEL 32");
    EXPECT_EQ(TextAt("BossCard_RedDragon/ProgressText"), "REACH LEVEL 38");
    EXPECT_EQ(TextAt("BossDetailPanel/BossName"), "FROSTSPIRE");
    // Behind the boss stands its own lair, a landscape, and not an upright chapter card with another boss on it.
    const Vec2 lair = Scenes::Find("PaintedEnvironment")->GetComponent<Image>()->GetSprite().Size();
    // A picture of 1600 by 900 passes, as 1600 is more than 1350; a square or upright one fails.
    EXPECT_GT(lair.x, 1.5f * lair.y);
    ExpectReadableInSmallWindows("bosses_roster");

    game.Tap("@BossCard_Demon02");
    game.Wait(0.5);
    Shot("bosses_locked");
    EXPECT_EQ(TextAt("BossDetailPanel/Stage"), "LOCKED");
    EXPECT_EQ(TextAt("LockedBanner/Label"), "REACH LEVEL 32");
    // Its ENTER looks locked, as every locked button does, and it tells the level that opens it, and leads nowhere; so
    // does a choice that reaches the screen.
    EXPECT_THAT(LockedLookingLive(), testing::IsEmpty());
    game.Tap("@EnterButton");
    game.Wait(0.5);
    EXPECT_TRUE(Sees("Reach Lv 32 to challenge Inferno Demon."));
    EXPECT_EQ(Scenes::ActiveName(), "Bosses");
    // Lets the first message go away. The same words are looked for again below, and a leftover
    // would satisfy that check by itself.
    game.Wait(3);
    game.Tap("@BossCard_IceGolem");
    game.Wait(0.5);
    // Going from a locked boss to an open one must give the button its green face back, so the
    // sprite is compared by name with the one from the shared dialog assets.
    EXPECT_EQ(Scenes::Find("EnterButton/Background")->GetComponent<Image>()->GetSprite().Name(),
              Assets::LoadSprite(SweepDialogAssets::Load().buttonGreen).Name());

    // Calls the handler directly, past the locked button, so the controller has to refuse the boss
    // by its own level check.
    Bosses().OnBossSelected(BossDatabase::GetById("Demon02"));
    EXPECT_TRUE(Sees("Reach Lv 32 to challenge Inferno Demon."));
    EXPECT_EQ(Scenes::ActiveName(), "Bosses");
}

// Where a picture that keeps its proportions is drawn within its node.
Rect Drawn(const Node& node) {
    const Rect box = node.WorldRect();
    const Vec2 sprite = node.GetComponent<Image>()->GetSprite().Size();
    // The smaller ratio makes the whole picture fit. A 50 by 50 sprite in a 200 by 100 box has
    // ratios 4 and 2, takes 2, and is drawn 100 by 100 in the middle.
    const float scale = std::min(box.width / sprite.x, box.height / sprite.y);
    return Rect::FromCenter(box.Center(), sprite * scale);
}

// The boss stands on its pedestal in a wide window and in a narrow one, where its picture is held by its width.
TEST_F(RelicBossScreens, TheBossStandsOnItsPedestalAtEveryShape) {
    game.Load("Bosses");
    game.Wait(1);
    // The shapes run from 4:3 through 16:9 to 20:9, so the box is limited by its width in some and
    // by its height in others.
    for (const WindowSize size : {WindowSize{1280, 720}, {1024, 768}, {2400, 1080}}) {
        game.Resize(size);
        game.Wait(0.3);
        // The drawn rectangles are compared, not the node boxes, whose empty margins would hide a
        // boss that floats.
        const Rect boss = Drawn(*Scenes::Find("BossArtBox/BossArt"));
        const Rect pedestal = Drawn(*Scenes::Find("BossArtArea/BossPedestal"));
        // Y grows upwards here, so the pair says that the boss's feet fall between the lower and
        // upper edge of the pedestal.
        EXPECT_GT(boss.Bottom(), pedestal.Bottom()) << size.width;
        EXPECT_LT(boss.Bottom(), pedestal.Top()) << size.width;
    }
}

TEST_F(RelicBossScreens, ProgressShowsOnTheRowTheDetailAndTheStageGrid) {
    // Leaves a gap at 3. The row must name the first stage not cleared, 3, and not 5, the one
    // after the highest clear.
    ClearBossStages("IceGolem", {1, 2, 4});
    game.Load("Bosses");
    game.Wait(1);
    EXPECT_EQ(TextAt("BossCard_IceGolem/ProgressText"), "STAGE 3 / 20");
    EXPECT_EQ(TextAt("BossDetailPanel/Stage"), "STAGE 3 / 20");
    EXPECT_EQ(TextAt("EnterButton/Label"), "ENTER");

    game.Tap("ENTER");
    game.UntilScene("BossStageSelect", 5);
    game.Wait(1);
    Shot("boss_stages");
    EXPECT_EQ(BossContext::SelectedBoss()->bossId, "IceGolem");
    // A boss without a stage does not count as active; that comes with the battle button further
    // down.
    EXPECT_FALSE(BossContext::IsActive());
    EXPECT_TRUE(Sees("FROSTSPIRE"));
    // A stage opens when the one before it is cleared: 1 has none before it, 3 follows 2 and 5
    // follows 4, while 4 and 6 wait for 3 and 5.
    EXPECT_TRUE(StageOpen(1));
    EXPECT_TRUE(StageOpen(3));
    // Cleared, but the stage before it is not; its clear still opens the next.
    EXPECT_FALSE(StageOpen(4));
    EXPECT_TRUE(StageOpen(5));
    EXPECT_FALSE(StageOpen(6));
    // Each stage wears the face of a campaign map's node, untinted: cleared, open or locked.
    for (const auto& [stage, face] : {std::pair{1, "Cleared"}, {3, "Frame"}, {4, "Locked"}, {6, "Locked"}}) {
        const std::string node = fmt::format("StageGrid/Stage_{}", stage);
        // Hidden parts have to be found too, because being hidden is what is checked.
        const auto part = [&](const char* name) { return Scenes::Find(node + "/" + name, Inactive::Include); };
        // Stops the test here if a part is absent, before the lines below dereference it.
        for (const char* name : {"Frame", "Cleared", "Locked"}) ASSERT_TRUE(part(name)) << node << "/" << name;
        // Frame is the base under the other two, so an open stage such as 3 passes when both of
        // these are hidden.
        for (const char* other : {"Cleared", "Locked"}) {
            EXPECT_EQ(part(other)->IsActiveInHierarchy(), other == std::string(face)) << node;
        }
        EXPECT_EQ(Scenes::Find(node + "/Frame")->GetComponent<Image>()->GetColor(), kWhite) << node;
    }

    game.Tap("@Stage_3");
    game.Wait(1);
    Shot("boss_stage_preview");
    game.Tap("@BattleButton");
    game.UntilScene("HeroSelect", 5);
    EXPECT_TRUE(BossContext::IsActive());
    EXPECT_EQ(BossContext::GetStageId(), "Boss_IceGolem_3");
}

TEST_F(RelicBossScreens, TheCommandCenterSaysWhenAllIsLockedClearedOrMissing) {
    const BossDefinition* golem = BossDatabase::GetById("IceGolem");
    const BossDefinition* demon = BossDatabase::GetById("Demon02");
    std::vector<const BossDefinition*> entered;
    const auto enter = [&](const BossDefinition* boss) { entered.push_back(boss); };

    // At level 5 both bosses are locked, and the selection falls on the first in the list, the
    // demon.
    auto locked = BossCommandCenterLayout::Build(Widget::Overlay("Locked", 10), {demon, golem}, 5, enter);
    EXPECT_EQ(locked->selectedBoss, demon);
    EXPECT_EQ(locked->stageText->GetText(), "LOCKED");
    EXPECT_EQ(locked->enterLabel->GetText(), "LOCKED");
    EXPECT_FALSE(locked->enterButton->IsInteractable());
    // Invoked past the disabled button: the layout itself must hold the callback back for a locked
    // boss.
    locked->InvokeEnter();
    EXPECT_TRUE(entered.empty());

    // One call per stage, because an initializer list cannot be built from a range.
    for (int stage = 1; stage <= 20; ++stage) ClearBossStages("IceGolem", {stage});
    auto cleared = BossCommandCenterLayout::Build(Widget::Overlay("Cleared", 10), {golem}, 20, enter);
    EXPECT_EQ(cleared->rows[0].status->GetText(), "COMPLETED  20 / 20");
    // No stage is left to play, so the number stays at the last one instead of running on to 21.
    EXPECT_EQ(cleared->stageText->GetText(), "STAGE 20 / 20");
    EXPECT_EQ(cleared->stageCaption->GetText(), "ALL STAGES CLEARED");
    EXPECT_EQ(cleared->enterLabel->GetText(), "VIEW STAGES");
    cleared->InvokeEnter();
    // Exactly one entry, which also confirms that the locked layout above added none.
    EXPECT_EQ(entered, std::vector{golem});

    // With no bosses the selection is null, so the panel has to fall back on a general title and
    // notice instead of reading a boss.
    auto empty = BossCommandCenterLayout::Build(Widget::Overlay("Empty", 10), {}, 20, enter);
    EXPECT_TRUE(empty->rows.empty());
    EXPECT_EQ(empty->selectedBoss, nullptr);
    EXPECT_EQ(empty->bossName->GetText(), "RELIC BOSS");
    EXPECT_TRUE(Sees("NO RELIC BOSSES AVAILABLE"));
}

TEST_F(RelicBossScreens, FrostspireIsIntroducedOnceAtItsLevel) {
    // Undoes what the fixture marked as done; it has to come before the scene loads.
    RelicBossOnboarding::ResetForTutorialReplay();
    Prefs::SetBool("tut_legacy_chain", true);  // past the first session's quiet
    game.Load("Bosses");
    game.Wait(1);
    EXPECT_TRUE(Sees("your first Relic Boss"));
    // Already recorded while the message is still showing, so the introduction counts as given
    // without being dismissed.
    EXPECT_TRUE(RelicBossOnboarding::IntroDone());
    Shot("bosses_intro");
}

TEST_F(RelicBossScreens, EveryWayBackLeavesTheContextEmpty) {
    // Stage 0 means that a boss is chosen but no stage yet, which is how the roster hands over to
    // this scene.
    BossContext::Select(BossDatabase::GetById("IceGolem"), 0);
    game.Load("BossStageSelect");
    game.Wait(1);
    game.Tap("@TopBar/Button_Back");
    game.UntilScene("Bosses", 5);
    EXPECT_EQ(BossContext::SelectedBoss(), nullptr);

    game.Tap("@Button_Home");
    game.UntilScene("MainMenu", 5);
}

TEST_F(RelicBossScreens, WithoutABossTheStageScreenGoesBack) {
    // The context is static, so it is emptied here instead of relying on what ran before. The
    // scene then returns to the roster with no tap.
    BossContext::Clear();
    game.Load("BossStageSelect");
    game.UntilScene("Bosses", 5);
    EXPECT_TRUE(test::WasLogged("[BossStageSelect] no boss selected"));
}

}  // namespace
}  // namespace qv
