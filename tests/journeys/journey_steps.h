// Steps that the journeys take alike over either fixture: a save made ready, and taps on the running game.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/profile/player_profile.h"
#include "drive/driver.h"
#include "heroes/hero_unlock_popup.h"
#include "support/squad_choice.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/relic_boss_onboarding.h"
#include "tutorial/tutorial_state.h"
#include "ui/common/hero_unlock_announcement.h"

namespace qv::test::Steps {

// Past the lessons at this level, with three stars on the story's first stages, ten to a chapter.
inline void PastTheTutorial(PlayerProfile& player, int level, int storyStages) {
    player.tutorialComplete = true;
    player.tutorialStep = TutorialState::STEP_COMPLETE;
    player.playerLevel = level;
    for (int i = 0; i < storyStages; ++i) {
        player.ApplyVerifiedStageProgress(fmt::format("{}-{}", i / 10 + 1, i % 10 + 1), 3);
    }
}

// The introductions of the relic bosses, the weekly dungeon and the arena, which a veteran has met and which would
// otherwise stand over the menu.
inline void MeetTheModesLessons() {
    RelicBossOnboarding::MarkIntroDone();
    DungeonOnboarding::MarkIntroDone();
    ArenaOnboarding::MarkIntroDone();
}

inline void TapAndWait(Driver& game, const std::string& target) {
    game.Tap(target);
    game.Wait(1);
}

// A sitting on a new day opens the login reward tracks by themselves; these journeys leave them unclaimed.
inline void CloseTheLoginRewards(Driver& game) {
    const std::pair<const char*, const char*> popups[] = {{"7-Day Login Rewards", "DailyReward7DayPopup"},
                                                          {"Monthly Login Rewards", "DailyReward30DayPopup"}};
    for (const auto& [title, popup] : popups) {
        if (game.Sees(title)) TapAndWait(game, std::string("@") + popup + "/Panel/Close");
    }
}

// The welcome pack offers itself on the menu at the first sitting past its level; these journeys decline it.
inline void DeclineTheWelcomePack(Driver& game) {
    if (game.Sees("GUARANTEED CONTENTS")) TapAndWait(game, "CANCEL");
}

// A hero that a roll unlocked is celebrated on the menu, one popup each, once nothing stands over the menu (the Orrery,
// a line of the guide): the popups that come within a few seconds are closed.
inline void CloseTheHeroUnlocks(Driver& game) {
    for (int hero = 0; hero < 10 && HeroUnlockAnnouncement::HasPending(); ++hero) {
        for (int look = 0; look < 10 && !HeroUnlockPopup::IsOpen(); ++look) game.Wait(0.5);
        if (!HeroUnlockPopup::IsOpen()) return;
        game.Run("tap @HeroUnlockPopup/Panel/Close \n wait 1");
    }
}

// From a launch to the menu, once it has loaded, past the login rewards.
inline void ArriveOnTheMenu(Driver& game) {
    game.UntilScene("MainMenu");
    game.Wait(2);
    CloseTheLoginRewards(game);
}

// On the squad screen: the heroes into their slots, the leader first, and the fight started.
inline void IntoTheFight(Driver& game, const std::vector<std::string>& squad) {
    ChooseSquad(game, squad);
    game.Run("tap @BattleButton \n until-text \"YOUR TURN\" 20");
}

// The same, at full speed on auto; later fights of a sitting keep the speed and the auto play of its first.
inline void StartWithTheSquad(Driver& game, const std::vector<std::string>& squad) {
    IntoTheFight(game, squad);
    if (game.Sees("1x")) game.Run("tap 1x \n tap @BattleControls/Auto");
}

// From the guild browser to a founding's form, the community rules accepted and the guild's name typed.
inline void FillInTheFounding(Driver& game, const std::string& name) {
    TapAndWait(game, "+  CREATE GUILD");
    TapAndWait(game, "ACCEPT");
    TapAndWait(game, "@CreateModal/Box/Input");
    game.Type(name);
}

}  // namespace qv::test::Steps
