#include "journeys/later_journey.h"

#include "app/game_services.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "tutorial/relic_boss_onboarding.h"
#include "tutorial/tutorial_state.h"

namespace qv {

PlayerProfile& LaterJourney::Player() { return *GameServices::Player(); }

void LaterJourney::Prepare(int storyStages, const std::function<void(PlayerProfile&)>& adjust) {
    Launch([&] {
        Boot();
        game.UntilScene("Battle");
        PlayerProfile& player = Player();
        player.tutorialComplete = true;
        player.tutorialStep = TutorialState::STEP_COMPLETE;
        player.playerLevel = 100;
        // A veteran took the Orrery's free first spin long ago, so its introduction does not come first.
        player.rouletteFreeSpinUsed = true;
        for (int i = 0; i < storyStages; ++i) {
            player.ApplyVerifiedStageProgress(fmt::format("{}-{}", i / 10 + 1, i % 10 + 1), 3);
        }
        Recruit(player, {"Warrior_01", "Support_01"});
        // A veteran has met the relic bosses, whose introduction would take the sitting's turn from the others.
        RelicBossOnboarding::MarkIntroDone();
        if (adjust) adjust(player);
        GameServices::SavePlayer();
    });
}

void LaterJourney::Recruit(PlayerProfile& player, const std::vector<const char*>& heroIds) {
    for (const char* heroId : heroIds) {
        player.ownedHeroes.push_back(OwnedHeroData::CreateNew(heroId));
        StarterGearGranter::GrantStarterGearAndRelic(player, heroId);
    }
    for (OwnedHeroData& hero : player.ownedHeroes) {
        hero.level = HeroData::kMaxLevel;
        hero.stars = HeroData::MAX_STARS;
    }
    for (OwnedGearData& piece : player.ownedGear) piece.level = 20;
}

void LaterJourney::FromTheMenu(const std::function<void()>& play) {
    const auto sitting = [&] {
        Boot();
        game.UntilScene("MainMenu");
        game.Wait(2);
        CloseTheLoginRewards();
        play();
    };
    Launch(sitting, Ending::Kill);
}

void LaterJourney::CloseTheLoginRewards() {
    // A sitting on a new day opens the login reward tracks by themselves; these journeys leave them unclaimed.
    const std::pair<const char*, const char*> popups[] = {{"7-Day Login Rewards", "DailyReward7DayPopup"},
                                                          {"Monthly Login Rewards", "DailyReward30DayPopup"}};
    for (const auto& [title, popup] : popups) {
        if (game.Sees(title)) TapAndWait(std::string("@") + popup + "/Panel/Close");
    }
}

void LaterJourney::EnterMode(const std::string& tab, const std::string& scene) {
    game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1");
    TapAndWait("@ModeTab_" + tab);
    game.Tap("@EnterButton");
    game.UntilScene(scene, 5);
    game.Wait(1);
}

void LaterJourney::TapAndWait(const std::string& target) {
    game.Tap(target);
    game.Wait(1);
}

void LaterJourney::Fight(const Squad& squad) {
    game.Run("tap @BattleButton \n until-scene HeroSelect 5 \n wait 1");
    for (std::size_t i = 0; i < squad.size(); ++i) {
        TapAndWait(i == 0 ? "@LeaderSlot" : fmt::format("@SquadSlot{}", i));
        TapAndWait("@Card_" + squad[i]);
    }
    game.Run("tap @BattleButton \n until-text \"YOUR TURN\" 20");
    // Later fights of a sitting keep the speed and the auto play of its first.
    if (game.Sees("1x")) game.Run("tap 1x \n tap @BattleControls/Auto");
    game.Run("until-text CONTINUE 300 \n wait 2");
}

void LaterJourney::Win(const Squad& squad) {
    Fight(squad);
    EXPECT_TRUE(Sees("VICTORY!"));
}

void LaterJourney::ReturnToTheMap() { game.Run("tap CONTINUE \n until-scene StageSelect 5 \n wait 1"); }

void LaterJourney::ReadTheLesson() {
    for (int line = 0; line < 5 && game.Sees("DIZA"); ++line) TapAndWait("DIZA");
}

}  // namespace qv
