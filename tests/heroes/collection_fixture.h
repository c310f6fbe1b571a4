// The real collection scene and content, for a player with four heroes and a scripted backend.
#pragma once

#include <string>
#include <vector>

#include "core/definitions/hero_database.h"
#include "core/profile/starter_gear_granter.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/upgrade_records.h"
#include "engine/scene/scenes.h"
#include "heroes/hero_detail_panel.h"
#include "support/signed_in_game_test.h"

namespace qv::test {

// Builds on the signed-in game and fills the profile before any scene loads, so that a test can
// still change it before it calls Open.
class CollectionTest : public SignedInGameTest {
protected:
    // The id and the shown name differ: this hero appears on the page as Diza, which is what
    // ShownHero returns.
    static constexpr const char* kDiza = "Archer_01";

    CollectionTest() {
        profile->tutorialComplete = true;
        profile->playerLevel = 30;
        profile->ownedHeroes = {{.heroId = "Garrik", .level = 12, .instanceId = "g"},
                                {.heroId = kDiza, .level = 10, .stars = 3, .instanceId = "d"},
                                {.heroId = "Seraphine", .level = 1, .instanceId = "s"},
                                {.heroId = "Warrior_01", .level = 2, .instanceId = "w"}};
        // Runs after the heroes are set, because it goes through the profile's heroes. A test that
        // adds a hero and wants it geared calls it again.
        StarterGearGranter::MigrateAllHeroes(*profile);
        // The ways out of the collection lead to these scenes. Empty ones are enough, since only
        // the name of the active scene is checked.
        for (const char* scene : {"MainMenu", "StageSelect"}) Scenes::Register(scene, [] {});
    }

    void Open() {
        game.Load("HeroCollection");
        game.Wait(0.2);
    }
    void Tap(const std::string& target) {
        game.Tap(target);
        game.Wait(0.1);
    }
    static std::string ShownHero() { return HeroDetailPanel::Instance()->GetCurrentHero().data->heroName; }

    // The server's profile once that hero has joined.
    std::shared_ptr<TrustedProfileSnapshot> SnapshotWith(const std::string& heroId) const {
        // Copies the heroes owned at this moment, so a test that switches accounts has to build
        // the snapshot first.
        auto snapshot = std::make_shared<TrustedProfileSnapshot>();
        snapshot->success = true;
        snapshot->ownedHeroes = profile->ownedHeroes;
        snapshot->ownedHeroes.push_back({.heroId = heroId, .instanceId = "new"});
        return snapshot;
    }
};

}  // namespace qv::test
