/*
 * Checks how heroes get their starting gear and relic, and how a boot repairs what a profile
 * already holds. The fixture dresses two heroes completely, then each test disturbs the profile
 * and looks at the counts that the granter reports. What a repair may remove depends on
 * gearDataVersion and on whether the boot is offline, the second argument of RepairAtBoot. The
 * last test runs the game itself twice to see an unworn piece come through the save.
 */
#include <gmock/gmock.h>

#include "app/game_services.h"
#include "core/definitions/relic_database.h"
#include "core/profile/artifact_gate.h"
#include "core/profile/starter_gear_granter.h"
#include "support/builders.h"
#include "support/game_test.h"
#include "support/test_log.h"

namespace qv::test {
namespace {

class StarterGear : public testing::Test {
protected:
    void SetUp() override {
        InstallHeroes({MakeHero("Diza"), MakeHero("Ruvo")});
        // Version 2 sits between the two special cases: version 1 is reset at boot, and at version
        // 3 an online boot leaves spare gear alone.
        profile.gearDataVersion = 2;
        StarterGearGranter::MigrateAllHeroes(profile);
    }

    PlayerProfile profile = *MakeProfile({"Diza_01", "Ruvo_01"});
};

TEST_F(StarterGear, GrantsOnlyWhatIsMissing) {
    // Six pieces for each of two heroes: five of ordinary gear and one relic.
    EXPECT_EQ(profile.ownedGear.size(), 12u);
    EXPECT_EQ(StarterGearGranter::GrantStarterGearAndRelic(profile, "Diza_01"), 0);
    profile.UnequipSlot("Diza_01", GearSlot::Boots);
    EXPECT_EQ(StarterGearGranter::GrantStarterGearAndRelic(profile, "Diza_01"), 1);

    // A hero without a relic template still gets the five ordinary pieces; the lack is logged and
    // does not stop the grant.
    EXPECT_EQ(StarterGearGranter::GrantStarterGearAndRelic(profile, "Stranger"), 5);
    EXPECT_TRUE(WasLogged("No RelicTemplate for hero: Stranger"));
}

TEST_F(StarterGear, LegacyWeaponGivesWayToTheRelic) {
    profile.ownedGear.push_back(MakeGear("sword", GearSlot::Weapon));
    profile.EquipGear("Diza_01", "sword");
    // The sword is deleted, not just taken off, and the weapon slot then points to the relic
    // again.
    EXPECT_TRUE(StarterGearGranter::EnsureRelicEquipped(profile, "Diza_01"));
    EXPECT_EQ(profile.GetGearByInstanceId("sword"), nullptr);
    EXPECT_EQ(profile.GetGearByInstanceId(profile.FindEquipment("Diza_01")->weaponInstanceId)->templateName,
              "Relic_Diza_01");
}

TEST_F(StarterGear, OfflineBootKeepsSpareGearButNotLegacyWeapons) {
    profile.ownedGear.push_back(MakeGear("spare", GearSlot::Helmet));
    EXPECT_FALSE(StarterGearGranter::RepairAtBoot(profile, true).ChangedAnything());

    profile.ownedGear.push_back(MakeGear("sword", GearSlot::Weapon));
    // Only the sword is counted. The spare helmet is just as unworn but stays, since an offline
    // boot removes legacy weapons and no other spares.
    EXPECT_EQ(StarterGearGranter::RepairAtBoot(profile, true).removed, 1);
    EXPECT_NE(profile.GetGearByInstanceId("spare"), nullptr);
}

TEST_F(StarterGear, OnlineBootRemovesSpareGearUntilTheServerOwnsIt) {
    profile.ownedGear.push_back(MakeGear("spare", GearSlot::Helmet));
    profile.ownedGear.push_back({.instanceId = "idol", .templateName = "Artifact_HP", .slot = GearSlot::Artifact});
    profile.gearDataVersion = 3;
    EXPECT_FALSE(StarterGearGranter::RepairAtBoot(profile, false).ChangedAnything());

    profile.gearDataVersion = 2;
    // Two pieces are unworn but one is removed: the artifact is spared, and the upgrade gate is
    // open afterwards.
    EXPECT_EQ(StarterGearGranter::RepairAtBoot(profile, false).removed, 1);
    EXPECT_EQ(profile.GetGearByInstanceId("spare"), nullptr);
    EXPECT_TRUE(ArtifactGate::IsUpgradeUnlocked(&profile));
}

TEST_F(StarterGear, OldGearVersionIsResetOnce) {
    profile.ownedGear.push_back(MakeGear("spare", GearSlot::Helmet));
    profile.gearDataVersion = 1;
    const auto report = StarterGearGranter::RepairAtBoot(profile, true);
    EXPECT_TRUE(report.reset);
    // The reset throws away all 13 pieces, the spare included, and dresses both heroes anew with 2
    // x 6. The repeated call must find nothing to do, or each boot would wipe the gear again.
    EXPECT_EQ(report.granted, 12);
    EXPECT_EQ(profile.ownedGear.size(), 12u);
    EXPECT_FALSE(StarterGearGranter::RepairAtBoot(profile, true).ChangedAnything());
}

TEST_F(StarterGear, MissingRelicTableCostsNoRelics) {
    // With an empty catalogue no relic can be looked up. The repair must not take that for a
    // reason to remove the relics that heroes wear.
    RelicDatabase::SetCatalogue({});
    EXPECT_FALSE(StarterGearGranter::RepairAtBoot(profile, false).ChangedAnything());
}

TEST_F(StarterGear, ArtifactWornAsAccessoryMovesAndTheBestSparesReturn) {
    profile.ownedGear = {
        MakeGear("uncommon", GearSlot::Accessory, GearStatType::HP, 99, Rarity::Uncommon),
        MakeGear("rare-b", GearSlot::Accessory, GearStatType::HP, 10, Rarity::Rare),
        MakeGear("rare-a", GearSlot::Accessory, GearStatType::HP, 10, Rarity::Rare),
        {"fang", "Artifact_CritChance", GearSlot::Accessory, Rarity::Epic, GearStatType::CritChance, 7},
    };
    // Both heroes wear the same piece, and an instance can serve only one: the first in the list
    // keeps it as artifact, the second loses it. Their accessory slots are then filled from the
    // spares, where rarity beats value, so the Uncommon 99 loses to the Rare 10s. Between equals
    // rare-a goes out first, although it stands later in the list.
    profile.heroEquipment = {{.heroId = "A", .accessoryInstanceId = "fang"},
                             {.heroId = "B", .accessoryInstanceId = "fang"}};

    EXPECT_EQ(StarterGearGranter::MigrateLegacyArtifactSlots(profile), 7);
    EXPECT_EQ(profile.GetGearByInstanceId("fang")->primaryValue, 17);
    EXPECT_EQ(profile.heroEquipment[0].artifactInstanceId, "fang");
    EXPECT_EQ(profile.heroEquipment[0].accessoryInstanceId, "rare-a");
    EXPECT_EQ(profile.heroEquipment[1].artifactInstanceId, "");
    EXPECT_EQ(profile.heroEquipment[1].accessoryInstanceId, "rare-b");

    // Puts the duplicate back by hand; a further run clears that one slot and reports one change.
    profile.heroEquipment[1].artifactInstanceId = "fang";
    EXPECT_EQ(StarterGearGranter::MigrateLegacyArtifactSlots(profile), 1);
    EXPECT_EQ(profile.heroEquipment[1].artifactInstanceId, "");
}

using StarterGearInTheGame = GameTest;

TEST_F(StarterGearInTheGame, APieceThatNobodyWearsSurvivesARestart) {
    const auto start = [&] {
        Boot();
        game.UntilScene("Battle");
        return GameServices::Player();
    };
    // The piece is added to the live profile only, so the second launch can find it only if
    // quitting saved it and the next boot left it alone.
    Launch([&] { start()->ownedGear.push_back(MakeGear("spare", GearSlot::Helmet)); }, Ending::Quit);
    Launch([&] { EXPECT_TRUE(start()->GetGearByInstanceId("spare")); });
}

}  // namespace
}  // namespace qv::test
