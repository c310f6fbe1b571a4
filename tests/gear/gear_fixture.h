// A veteran with two fully equipped heroes of the game's real content, under the offline rules.
#pragma once

#include "app/global_escape_handler.h"
#include "core/definitions/gear_database.h"
#include "core/definitions/hero_database.h"
#include "core/profile/starter_gear_granter.h"
#include "engine/scene/scenes.h"
#include "gear/rules/gear_list.h"
#include "support/signed_in_game_test.h"
#include "tutorial/energy_onboarding.h"
#include "tutorial/tutorial_state.h"

namespace qv::test {

class GearScreenTest : public SignedInGameTest {
protected:
    static constexpr const char* kDiza = "Archer_01";
    static constexpr const char* kOther = "Warrior_01";

    GearScreenTest() {
        profile->tutorialComplete = true;
        profile->tutorialStep = TutorialState::STEP_COMPLETE;
        for (const char* id : {kDiza, kOther}) {
            profile->ownedHeroes.push_back(OwnedHeroData::CreateNew(id));
            StarterGearGranter::GrantStarterGearAndRelic(*profile, id);
        }
        EnergyOnboarding::MarkIntroDone();
        GlobalEscapeHandler::EnsureInstance("GlobalEscapeHandler");
    }

    // Opens Diza's page on a tab.
    void OpenTab(const std::string& tab) {
        game.Load("HeroCollection");
        game.Wait(0.6);
        Tap("@" + tab + "Tab");
    }
    void Tap(const std::string& target) {
        game.Tap(target);
        game.Wait(0.4);
    }
    // A helmet whose one stat is worth `value`.
    void AddHelmet(const std::string& id, Rarity rarity, int value) {
        OwnedGearData helmet = MakeGear(id, GearSlot::Helmet, GearStatType::HP, value, rarity);
        helmet.templateName = "Gear_Helmet_" + ToString(rarity);
        profile->ownedGear.push_back(helmet);
    }
    std::string WornId(const char* hero, GearSlot slot = GearSlot::Helmet) const {
        const OwnedGearData* worn = GearList::WornIn(*profile, hero, slot);
        return worn ? worn->instanceId : "";
    }
    OwnedGearData& Helmet() { return *profile->GetGearByInstanceId(WornId(kDiza)); }
};

}  // namespace qv::test
