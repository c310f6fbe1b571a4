// The fixture of the journeys that start from a prepared save: a veteran on the main menu, who plays by taps alone and
// whose save is checked after a kill. `LaterRoad` holds the veteran's ways over either fixture, so that an online
// journey (support of online_journey.h) walks the same roads.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/game_test.h"

namespace qv {

struct PlayerProfile;

template <class Base>
class LaterRoad : public Base {
protected:
    using Base::Base;
    using Ending = typename Base::Ending;

    static constexpr int kEnergy = 30;
    // The heroes of a squad by name, the leader first.
    using Squad = std::vector<std::string>;
    static inline const Squad kWholeSquad{"Diza", "Dedadev", "Cassian"};

    static PlayerProfile& Player();

    // Makes the player a veteran, so strong that no fight is in doubt, with three stars on the story's first stages.
    static void MakeVeteran(PlayerProfile& player, int storyStages);
    // Saves a veteran, so strong that no fight is in doubt, who has three stars on the story's first stages. `adjust`
    // then changes the save before it is written, to weaken the squad or fill a purse.
    void Prepare(int storyStages, const std::function<void(PlayerProfile&)>& adjust = {});
    // One sitting from the main menu, ended by a kill.
    void FromTheMenu(const std::function<void()>& play);

    // Closes the login reward popups that a new day opens on the menu.
    void CloseTheLoginRewards();
    void EnterMode(const std::string& tab, const std::string& scene = "StageSelect");
    void TapAndWait(const std::string& target);
    // From the stage's preview to the victory panel.
    void Win(const Squad& squad = kWholeSquad);
    // The same, to whichever panel ends the fight. An empty squad is the one that the squad screen remembers.
    void Fight(const Squad& squad);
    // Adds heroes of the hero table to a save, as strong as the veteran's own.
    static void Recruit(PlayerProfile& player, const std::vector<const char*>& heroIds);
    void ReturnToTheMap();
    // The welcome pack offers itself on the menu at the first sitting past its level; these journeys decline it.
    void DeclineTheWelcomePack();
    // The top bar's home button, from whichever screen has one.
    void HomeToTheMenu();
    // The first visit of the faction campaigns: their lesson, the faction's card and its campaign's first map.
    void EnterFactionsThroughTheLesson(const std::string& faction);
    // Diza's lines, which a map shows on arrival or after a clear, one tap each.
    void ReadTheLesson();
};

class LaterJourney : public LaterRoad<test::GameTest> {};

}  // namespace qv
