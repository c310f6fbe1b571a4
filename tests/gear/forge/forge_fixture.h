// The relic forge, opened for a player who owns real heroes with their relics.
#pragma once

#include <string>

#include "core/profile/starter_gear_granter.h"
#include "engine/scene/scenes.h"
#include "gear/forge/upgrade_scene_controller.h"
#include "support/signed_in_game_test.h"

namespace qv::test {

inline OwnedGearData MakeArtifact(const std::string& instanceId, GearStatType stat = GearStatType::HP,
                                  Rarity rarity = Rarity::Uncommon) {
    OwnedGearData artifact = MakeGear(instanceId, GearSlot::Artifact, stat, 10, rarity);
    artifact.templateName = std::string("Artifact_") + ToString(stat);
    return artifact;
}

inline OwnedGearData& RelicOf(PlayerProfile& profile, const std::string& heroId) {
    return *profile.GetGearByInstanceId(profile.FindEquipment(heroId)->weaponInstanceId);
}

// Their relics: Aeryn's is uncommon, Ruvo's rare, Corvin's epic and Zure's legendary. Zure is selected first.
class ForgeFixture : public SignedInGameTest {
protected:
    ForgeFixture() {
        for (const char* heroId : {"Aeryn", "Ruvo", "Zure", "Corvin"}) AddHero(heroId);
    }

    void AddHero(const std::string& heroId) {
        profile->ownedHeroes.push_back(OwnedHeroData::CreateNew(heroId));
        StarterGearGranter::EnsureRelicEquipped(*profile, heroId);
    }

    void Fund(int64_t gold, int shardsOfEachKind) {
        profile->gold = gold;
        for (const char* kind : {"Uncommon", "Rare", "Epic", "Legendary"}) {
            profile->SetItemCount(std::string("RelicShard") + kind, shardsOfEachKind);
        }
    }

    void Open() {
        game.Load("Upgrade");
        game.Wait(0.1);
    }

    void Tap(const std::string& target) {
        game.Tap(target);
        game.Wait(0.05);
    }

    static UpgradeSceneController& Screen() { return *Scenes::FindComponent<UpgradeSceneController>(); }
    static Widget Part(std::string_view name) { return Screen().GetNode().FindDeep(name); }
    static bool Usable(std::string_view button) { return Part(button).With<Button>().IsInteractable(); }
    OwnedGearData& Relic(const std::string& heroId = "Zure") { return RelicOf(*profile, heroId); }
};

}  // namespace qv::test
