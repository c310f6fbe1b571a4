// The squad of the last battle is there again when the game is started anew.
#include "app/game_services.h"
#include "base/format.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "core/profile/player_profile.h"
#include "support/game_test.h"

namespace qv {
namespace {

// Each Launch stands for one run of the game, so the second run knows of the first only what was
// stored.
class SquadMemoryTest : public test::GameTest {
protected:
    // Chapter and stage are selected before the scene loads, because the squad screen takes its
    // battle from the context.
    void OpenSquadForStage(int stage) {
        const ChapterData* chapter = ChapterData::LoadStory(1);
        CampaignContext::SelectChapter(chapter);
        CampaignContext::SelectStage(chapter->StageAt(stage));
        game.Load("HeroSelect");
        game.Wait(1);
    }
    // The pause between the taps gives the picker time to open before its card is tapped.
    void Pick(const std::string& slot, const std::string& heroName) {
        game.Run("tap @" + slot + " \n wait 0.3 \n tap @Card_" + heroName + " \n wait 0.3");
    }
    static std::string InSlot(const std::string& slot) { return TextAt(slot + "/Filled/Name"); }
};

TEST_F(SquadMemoryTest, TheLastSquadToFightIsOfferedAgainAfterARestart) {
    Launch([&] {
        PlayerProfile& player = BootPastTheTutorial();
        // Stages 1-1 to 1-4 are won with three stars, which leaves 1-5 as the next battle.
        for (int stage = 1; stage <= 4; ++stage) player.ApplyVerifiedStageProgress(fmt::format("1-{}", stage), 3);
        for (const char* heroId : {"Warrior_01", "Support_01"}) {
            player.ownedHeroes.push_back(OwnedHeroData::CreateNew(heroId));
        }
        player.energy = 50;
        // The changes above were made in memory; saving keeps the heroes for the second launch.
        GameServices::SavePlayer();
        OpenSquadForStage(5);
        Pick("LeaderSlot", "Diza");
        Pick("SquadSlot1", "Dedadev");
        Pick("SquadSlot2", "Cassian");
        ASSERT_EQ(InSlot("SquadSlot2"), "Cassian");
        // Waiting for the battle scene matters: the squad to be remembered is one that really went
        // to fight.
        game.Run("tap @BattleButton \n until-scene Battle 10");
    });
    Launch([&] {
        Boot();
        game.Run("until-scene MainMenu 30 \n wait 1");
        OpenSquadForStage(5);
        EXPECT_EQ(InSlot("LeaderSlot"), "Diza");
        EXPECT_EQ(InSlot("SquadSlot1"), "Dedadev");
        EXPECT_EQ(InSlot("SquadSlot2"), "Cassian");

        // Kept for the rest of the run, as the squad of a battle is, and not only for the first opening.
        game.Run("tap @Button_Back \n until-scene StageSelect 10");
        // Leaving and opening again shows that the first restoration did not use up the stored
        // squad.
        OpenSquadForStage(5);
        EXPECT_EQ(InSlot("LeaderSlot"), "Diza");
        EXPECT_EQ(InSlot("SquadSlot2"), "Cassian");
    });
}

}  // namespace
}  // namespace qv
