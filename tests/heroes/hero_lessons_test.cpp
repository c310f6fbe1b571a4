// The tutorial's lessons as they run through the collection and the hero's page.
#include "base/log.h"
#include "collection_fixture.h"
#include "core/heroes/hero_talent_system.h"
#include "gear/skill_info_popup.h"
#include "platform/prefs.h"
#include "support/lesson_box_watch.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/gear_onboarding.h"
#include "tutorial/skill_onboarding.h"
#include "tutorial/tutorial_popup.h"

namespace qv {
namespace {

class HeroLessonsTest : public test::CollectionTest {
protected:
    HeroLessonsTest() {
        profile->gold = 50'000;
        TutorialPopup::AutoBootstrap();
    }

    void ClearStages(int chapters, int stages) {
        for (int chapter = 1; chapter <= chapters; ++chapter) {
            for (int stage = 1; stage <= stages; ++stage)
                profile->ApplyVerifiedStageProgress(fmt::format("{}-{}", chapter, stage), 3);
        }
    }
    // Waits for the guide to say that, and obeys.
    void Follow(const std::string& message, const std::string& target) {
        game.UntilText(message, 10);
        game.Wait(3);
        Shot("lesson_" + std::to_string(_steps++));
        Tap(target);
    }

    // Garrik is the strongest, so the page opens on him.
    void OpenDizaAsTheSkillLessonAsks() {
        ClearStages(1, 10);
        profile->ownedGear.front().level = 1;
        profile->FindOwnedHero("Garrik")->level = 60;
        profile->AddItem("SkillTomeRare", 1);
        Prefs::SetBool(SkillOnboarding::PendingPref, true);
        Open();
        Follow("to open her page and upgrade a skill.", "Diza");
    }
    void OpenTheUltimateAsTheSkillLessonAsks() {
        OpenDizaAsTheSkillLessonAsks();
        Follow("tab to power up Diza's abilities.", "@SKILLSTab");
        Follow("her strongest skill.", "@SkillSlot_2");
        game.UntilText("to spend your Skill Tome", 10);
        game.Wait(1);
    }
    // The skill's name, icon, level and effect, and what the upgrade changes.
    void ExpectDizaLeavesTheUpgradeInView() {
        const std::vector<Widget> details = SkillInfoPopup::LastUpgradeDetails();
        ASSERT_EQ(details.size(), 5u);
        const Rect dialog = Scenes::Find("Dialog")->WorldRect();
        for (const Widget& detail : details) EXPECT_FALSE(dialog.Overlaps(detail->WorldRect())) << detail->Name();
        EXPECT_FALSE(dialog.Overlaps(SkillInfoPopup::LastActionButton()->WorldRect()));
    }

    // The page open on the GEAR tab, and Diza asking for a piece.
    void OpenTheGearLesson() {
        ClearStages(1, 2);
        profile->AddItem("UpgradeIronOre", 20);
        Open();
        Follow("tab to see your equipment.", "@GEARTab");
        game.UntilText("upgrade it with your gold and ore!", 10);
        game.Wait(3);
    }
    // While a piece is to be chosen: the pieces and their names, the heroes, the button that opens the equipment and
    // the hero's name plate with its stars, and the GEAR tab where the window leaves room beside it.
    void ExpectDizaLeavesTheGearInView(bool andTheTab) {
        const Rect dialog = Scenes::Find("Dialog")->WorldRect().Union(Scenes::Find("Dialog/Portrait")->WorldRect());
        std::vector<std::string> kept{"HeroStrip", "GearPanel/OpenScreen", "Stage/NameBanner", "Stage/Stars"};
        for (const char* slot : {"Weapon", "Helmet", "Chest", "Gloves", "Boots", "Accessory"})
            kept.push_back(fmt::format("GearTabSlot_{}", slot));
        if (andTheTab) kept.emplace_back("GEARTab");
        for (const std::string& path : kept) EXPECT_FALSE(dialog.Overlaps(Scenes::Find(path)->WorldRect())) << path;
    }

    int _steps = 0;
};

TEST_F(HeroLessonsTest, TheGearLessonLeadsToAnUpgradedHelmet) {
    OpenTheGearLesson();
    ExpectDizaLeavesTheGearInView(false);
    Follow("upgrade it with your gold and ore!", "@GearTabSlot_Helmet");
    game.Wait(3);
    Tap("+1 LEVEL");
    EXPECT_EQ(profile->GetGearByInstanceId(profile->FindEquipment(kDiza)->helmetInstanceId)->level, 1);
    EXPECT_TRUE(GearOnboarding::IsDone());
}

TEST_F(HeroLessonsTest, TheSkillLessonFindsDizaAndRaisesHerUltimate) {
    OpenTheUltimateAsTheSkillLessonAsks();
    ExpectDizaLeavesTheUpgradeInView();
    // The lesson names the button by the label that it shows.
    EXPECT_TRUE(Sees("+1 LEVEL"));
    EXPECT_TRUE(Sees("Now tap +1 LEVEL to spend your Skill Tome"));
    Follow("to spend your Skill Tome", "@ActionButton");
    game.UntilText("Diza's ultimate just got stronger!", 10);
    EXPECT_EQ(profile->GetSkillLevel(kDiza, 2), 2);
}

TEST_F(HeroLessonsTest, TheSkillLessonStepsAsideWhileAnotherHeroIsShown) {
    OpenDizaAsTheSkillLessonAsks();
    game.UntilText("tab to power up Diza's abilities.", 10);
    Tap("Garrik");
    game.Wait(1);
    EXPECT_FALSE(game.Sees("Diza's abilities"));
    Tap("@SKILLSTab");
    game.Wait(1);
    EXPECT_FALSE(TutorialPopup::IsShowing());
    Tap("Diza");
    Follow("tab to power up Diza's abilities.", "@SKILLSTab");
    Follow("This is Diza's Ultimate", "@SkillSlot_2");
    game.UntilText("to spend your Skill Tome", 10);
}

TEST_F(HeroLessonsTest, OnASquarerScreenDizaStillLeavesTheSkillUpgradeInView) {
    game.Resize({1024, 768});
    OpenTheUltimateAsTheSkillLessonAsks();
    ExpectDizaLeavesTheUpgradeInView();
    Shot("skill_lesson_1024");
}

TEST_F(HeroLessonsTest, OnASquarerScreenDizaLeavesTheGearAndItsTabInView) {
    game.Resize({1024, 768});
    OpenTheGearLesson();
    ExpectDizaLeavesTheGearInView(true);
    Shot("gear_lesson_1024");
}

TEST_F(HeroLessonsTest, TheTalentLessonGuardsTheTokenUntilItIsOver) {
    ClearStages(4, 10);
    Prefs::SetBool("tut_legacy_chain", true);  // or it would wait for the second session
    profile->ownedGear.front().level = 1;
    profile->factionCampaignEnabled = profile->factionFirstVictoryTokenClaimed = true;
    profile->AddItem(HeroTalentSystem::ElvesTokenKey, 1);
    profile->FindOwnedHero("Garrik")->level = 60;
    Open();
    Follow("heroes. Open Diza.", "@RequiredButtonProxy");
    Follow("three permanent upgrade paths.", "@TALENTSTab");
    Follow("One token buys one permanent Talent rank.", "One token buys");
    Follow("to confirm this path.", "@DEFENSETalentTreeTab");
    game.UntilText("Invest 3 ranks", 10);
    for (int node = 0; node < 3; ++node) {
        const Widget card = Scenes::Find(fmt::format("TalentNode_defense|{}", node));
        EXPECT_FALSE(Scenes::Find("Dialog")->WorldRect().Overlaps(card->WorldRect())) << "Diza hides node " << node;
    }
    Tap("@TalentNode_defense|0/UpgradeTalent");
    EXPECT_EQ(profile->GetItemCount(HeroTalentSystem::ElvesTokenKey), 1);

    Follow("Invest 3 ranks", "Invest 3 ranks");
    game.Wait(1);
    EXPECT_FALSE(FactionTalentOnboarding::IsTalentIntroPending());
    Tap("@TalentNode_defense|0/UpgradeTalent");
    EXPECT_TRUE(Sees("RANK 1/5"));
}

// Wherever the player goes on the way, the lesson's ring stands on the control that its words name, over whatever popup
// is open, and its box leaves that control clear, and the popup's way out; a popup that covers that control has it
// wait.
TEST_F(HeroLessonsTest, TheSkillLessonStaysOnTheControlItNames) {
    OpenDizaAsTheSkillLessonAsks();
    Follow("tab to power up Diza's abilities.", "@SKILLSTab");
    const auto expectOn = [&](const char* message, const Widget& control, const std::string& shot) {
        game.UntilText(message, 10);
        game.Wait(1);
        Shot(shot);
        EXPECT_TRUE(test::LessonStandsOn(control)) << shot;
    };
    for (const WindowSize size : {WindowSize{1280, 720}, WindowSize{1024, 768}, WindowSize{1920, 1080}}) {
        game.Resize(size);
        const std::string at = std::to_string(size.width);
        expectOn("her strongest skill.", Scenes::Find("SkillsPanel/SkillSlot_2"), "skill_ultimate_lesson_" + at);
        Tap("UPGRADE SKILLS");
        const Widget listed = Scenes::Find("SkillRow_2/UpgradeOneButton");
        expectOn("to spend your Skill Tome", listed, "skill_list_lesson_" + at);
        EXPECT_TRUE(test::LessonBoxLeavesClear(listed.Parent().Parent().Parent()["CloseButton"])) << at;
        Tap("CLOSE");
        expectOn("her strongest skill.", Scenes::Find("SkillsPanel/SkillSlot_2"), "skill_ultimate_again_" + at);
        Tap("@SkillSlot_2");
        game.UntilText("to spend your Skill Tome", 10);
        expectOn("to spend your Skill Tome", SkillInfoPopup::LastActionButton(), "skill_popup_lesson_" + at);
        EXPECT_TRUE(test::LessonBoxLeavesClear(SkillInfoPopup::LastActionButton().Parent()["CloseButton"])) << at;
        game.Back();
    }
    // The list's +1 LEVEL ends the lesson as the popup's does.
    Tap("UPGRADE SKILLS");
    Follow("to spend your Skill Tome", "@SkillRow_2/UpgradeOneButton");
    game.UntilText("Diza's ultimate just got stronger!", 10);
    EXPECT_EQ(profile->GetSkillLevel(kDiza, 2), 2);
}

}  // namespace
}  // namespace qv
