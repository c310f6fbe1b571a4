/*
 * Builds a veteran's save in one launch, then plays sittings on it by taps in launches of their
 * own. Prepare comes first, since FromTheMenu expects a save that boots to the menu; what passes
 * from one sitting to the next is what the game saved before the kill. The remaining steps drive
 * the running game and belong inside the function given to FromTheMenu, each starting on the
 * screen where the one before it ended.
 */
#include "journeys/later_journey.h"

#include "app/game_services.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "journeys/journey_steps.h"
#include "journeys/online_journey.h"
#include "tutorial/relic_boss_onboarding.h"
#include "tutorial/tutorial_state.h"

namespace qv {

template <class Base>
PlayerProfile& LaterRoad<Base>::Player() {
    return *GameServices::Player();
}

template <class Base>
void LaterRoad<Base>::Prepare(int storyStages, const std::function<void(PlayerProfile&)>& adjust) {
    this->Launch([&] {
        this->Boot();
        this->game.UntilScene("Battle");
        PlayerProfile& player = Player();
        MakeVeteran(player, storyStages);
        // A veteran has met the relic bosses, whose introduction would take the sitting's turn from the others.
        RelicBossOnboarding::MarkIntroDone();
        // Runs after MakeVeteran, so its values win, and before the save, so they are written. The
        // default is an empty function, which would throw if called.
        if (adjust) adjust(player);
        GameServices::SavePlayer();
    });
}

template <class Base>
void LaterRoad<Base>::MakeVeteran(PlayerProfile& player, int storyStages) {
    // Ten stages give 1-1 to 1-10; twelve would end at 2-2.
    test::Steps::PastTheTutorial(player, 100, storyStages);
    // A veteran took the Orrery's free first spin long ago, so its introduction does not come first.
    player.rouletteFreeSpinUsed = true;
    Recruit(player, {"Warrior_01", "Support_01"});
}

template <class Base>
void LaterRoad<Base>::Recruit(PlayerProfile& player, const std::vector<const char*>& heroIds) {
    for (const char* heroId : heroIds) {
        player.ownedHeroes.push_back(OwnedHeroData::CreateNew(heroId));
        StarterGearGranter::GrantStarterGearAndRelic(player, heroId);
    }
    // Raises every hero in the save, not just the new ones, so a hero weakened earlier is strong
    // again after a call to Recruit.
    for (OwnedHeroData& hero : player.ownedHeroes) {
        hero.level = HeroData::kMaxLevel;
        hero.stars = HeroData::MAX_STARS;
    }
    for (OwnedGearData& piece : player.ownedGear) piece.level = 20;
}

template <class Base>
void LaterRoad<Base>::FromTheMenu(const std::function<void()>& play) {
    const auto sitting = [&] {
        this->Boot();
        test::Steps::ArriveOnTheMenu(this->game);
        play();
    };
    this->Launch(sitting, Ending::Kill);
}

template <class Base>
void LaterRoad<Base>::CloseTheLoginRewards() {
    test::Steps::CloseTheLoginRewards(this->game);
}

template <class Base>
void LaterRoad<Base>::EnterMode(const std::string& tab, const std::string& scene) {
    this->game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1");
    TapAndWait("@ModeTab_" + tab);
    this->game.Tap("@EnterButton");
    this->game.UntilScene(scene, 5);
    this->game.Wait(1);
}

template <class Base>
void LaterRoad<Base>::TapAndWait(const std::string& target) {
    this->game.Tap(target);
    this->game.Wait(1);
}

template <class Base>
void LaterRoad<Base>::Fight(const Squad& squad) {
    this->game.Run("tap @BattleButton \n until-scene HeroSelect 5 \n wait 1");
    test::Steps::StartWithTheSquad(this->game, squad);
    // CONTINUE stands on the panel of a win and of a loss alike. The panel stays open, for Win to
    // read and ReturnToTheMap to tap.
    this->game.Run("until-text CONTINUE 300 \n wait 2");
}

template <class Base>
void LaterRoad<Base>::Win(const Squad& squad) {
    Fight(squad);
    EXPECT_TRUE(this->Sees("VICTORY!"));
}

template <class Base>
void LaterRoad<Base>::ReturnToTheMap() {
    this->game.Run("tap CONTINUE \n until-scene StageSelect 5 \n wait 1");
}

template <class Base>
void LaterRoad<Base>::DeclineTheWelcomePack() {
    test::Steps::DeclineTheWelcomePack(this->game);
}

template <class Base>
void LaterRoad<Base>::HomeToTheMenu() {
    this->game.Run("tap @Button_Home \n until-scene MainMenu 5 \n wait 1");
}

template <class Base>
void LaterRoad<Base>::EnterFactionsThroughTheLesson(const std::string& faction) {
    EnterMode("Factions", "QV_FactionSelect_Pro");
    this->game.UntilText("WAR ORDERS, not Campaign Energy", 5);
    this->game.Wait(1);
    for (const std::string& target :
         {std::string("@TutorialFocus"), faction, std::string("@TutorialFocus"), std::string("@EnterCampaignButton")}) {
        TapAndWait(target);
    }
    this->game.UntilText("Start at STAGE 1", 5);
    this->game.Wait(1);
}

template <class Base>
void LaterRoad<Base>::ReadTheLesson() {
    // Looks again after each tap, so no lesson means no tap, and five taps are the limit should
    // the name stay on screen.
    for (int line = 0; line < 5 && this->game.Sees("DIZA"); ++line) TapAndWait("DIZA");
}

// The member definitions live in this source file, so a fixture over another base needs its own
// line here, or its tests will not link.
template class LaterRoad<test::GameTest>;
template class LaterRoad<test::OnlineJourney>;

}  // namespace qv
