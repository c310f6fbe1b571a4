#include "app/game_services.h"
#include "core/definitions/relic_database.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/ui/ui.h"
#include "forge_fixture.h"
#include "support/screen_faults.h"

namespace qv {
namespace {

using test::MakeArtifact;

using RelicForge = test::ForgeFixture;
using RelicForgeJourney = test::GameTest;

TEST_F(RelicForgeJourney, AForgedRelicAndAnEquippedArtifactSurviveAKill) {
    const auto openForge = [&] {
        game.Run("set tutorialStep 100 \n set tutorialComplete true \n load MainMenu \n wait 1");
        game.Run("tap @Upgrade \n until-scene Upgrade 5 \n wait 1");
    };
    Launch(
        [&] {
            Boot();
            game.UntilScene("Battle");
            PlayerProfile& player = *GameServices::Player();
            player.gold = 1000;
            player.SetItemCount("RelicShardUncommon", 5);
            player.ownedGear.push_back(MakeArtifact("charm"));
            openForge();
            game.Tap("@ReferenceForgeBar/Upgrade");
            EXPECT_TRUE(Sees("Gear upgraded to Lv.1!"));
            game.Run("tap @AccessorySlot \n wait 0.1 \n tap @Accessory_charm \n wait 0.1");
        },
        Ending::Kill);
    Launch([&] {
        Boot();
        game.Wait(10);
        openForge();
        EXPECT_TRUE(Sees("LEVEL 1 / 20"));
        EXPECT_TRUE(Sees("+10% HEALTH"));
        EXPECT_EQ(GameServices::Player()->gold, 800);
        EXPECT_EQ(GameServices::Player()->GetItemCount("RelicShardUncommon"), 2);
        Shot("forge_journey");
        game.Run("tap @Button_Back \n until-scene MainMenu 5");
    });
}

TEST_F(RelicForge, WithTooLittleNothingChangesAndATapSaysWhatIsLacking) {
    Fund(799, 6);
    Open();
    Shot("forge_poor");
    EXPECT_FALSE(Usable("Upgrade"));
    EXPECT_EQ(Part("CostChip_Gold")["Value"].With<Text>().GetText(), "<color=#F9182C>799</color>/800");
    Tap("@ReferenceForgeBar/Upgrade");
    EXPECT_TRUE(Sees("Not enough gold"));

    Fund(800, 5);
    OptimisticUpgradeCoordinator::ProfileChanged().Raise();
    Tap("@ReferenceForgeBar/Upgrade");
    EXPECT_TRUE(Sees("Not enough upgrade materials"));
    EXPECT_EQ(Relic().level, 0);
    EXPECT_EQ(profile->gold, 800);
    EXPECT_EQ(profile->GetItemCount("RelicShardUncommon"), 5);
}

TEST_F(RelicForge, MaxAsksFirstAndNeedsTwoLevels) {
    Fund(800 + 1600 + 3200 + 5600, 24);
    Open();
    Tap("MAX +4");
    EXPECT_TRUE(Sees("Upgrade 4 levels to Lv.4?\n\n11,200 Gold\n24x Uncommon Relic Shard"));
    game.Back();
    EXPECT_FALSE(game.Sees("CANCEL")) << "the key cancels the question and stays";
    EXPECT_EQ(Scenes::ActiveName(), "Upgrade");
    EXPECT_EQ(Relic().level, 0);

    Tap("MAX +4");
    Tap("@ButtonRow/UPGRADE");
    EXPECT_TRUE(Sees("Upgraded +4 levels to Lv.4!"));
    EXPECT_EQ(profile->gold, 0);

    // One level in reach: MAX is gray and a tap on it says why, changing nothing.
    Fund(8800, 9);
    Screen().Refresh();
    EXPECT_TRUE(Usable("Upgrade"));
    EXPECT_FALSE(Usable("MaxUpgrade"));
    EXPECT_EQ(Ref<Image>(Part("MaxUpgrade"))->GetSprite().Name(), "button_gray");
    Tap("@MaxUpgrade");
    EXPECT_TRUE(Sees("You can afford one level now: tap UPGRADE."));
    EXPECT_EQ(Relic().level, 4);
}

TEST_F(RelicForge, AConfirmedMaxRaisesOnlyTheRelicItWasAskedFor) {
    Fund(1'000'000, 500);
    Open();
    Tap("@MaxUpgrade");
    ASSERT_TRUE(Sees("MAX UPGRADE"));
    std::erase_if(profile->ownedHeroes, [](const OwnedHeroData& hero) { return hero.heroId == "Zure"; });
    OptimisticUpgradeCoordinator::ProfileChanged().Raise();
    ASSERT_EQ(Screen().SelectedHeroId(), "Corvin");
    Tap("@ButtonRow/UPGRADE");
    game.Wait(1);
    EXPECT_EQ(Relic("Corvin").level, 0);
    EXPECT_EQ(profile->gold, 1'000'000);
}

TEST_F(RelicForge, TheLastLevelLeavesNothingToBuy) {
    Relic().level = 8;
    Fund(9'000'000, 1500);
    Open();
    Shot("forge_four_materials");
    EXPECT_TRUE(Sees("1,500/15"));
    Tap("MAX +12");
    Shot("forge_confirm");
    Tap("@ButtonRow/UPGRADE");
    game.Wait(3);
    Shot("forge_max");
    EXPECT_TRUE(Sees("LEVEL 20 / 20"));
    EXPECT_TRUE(Sees("MAXIMUM RELIC POWER REACHED"));
    EXPECT_FALSE(game.Sees("GOLD"));
    EXPECT_FALSE(Usable("Upgrade"));
    EXPECT_FALSE(Usable("MaxUpgrade"));
}

TEST_F(RelicForge, ASecondUpgradeDuringTheFlourishLeavesNoTrace) {
    Fund(10'000, 20);
    Open();
    const Ref<Text> level = Part("RelicInfoPanel")["Level"];
    Tap("@ReferenceForgeBar/Upgrade");
    game.Wait(0.15);
    Shot("forge_flourish");
    EXPECT_GT(Part("RelicArt")->Scale().x, 1.15f);
    EXPECT_NE(level->GetColor(), kWhite);

    Tap("@ReferenceForgeBar/Upgrade");
    game.Wait(1);
    EXPECT_EQ(Relic().level, 2);
    EXPECT_EQ(Part("RelicArt")->Scale().x, 1);
    EXPECT_EQ(level->GetColor(), kWhite);
    EXPECT_EQ(Screen().upgradeFlashOverlay->Alpha(), 0);
}

TEST_F(RelicForge, AMaterialTellsItsSourceAboveItsChipForThreeSeconds) {
    Relic().level = 4;
    Open();
    Tap("@CostChip_Material_0");
    EXPECT_TRUE(Sees("SOURCE: Drops from Frostspire"));
    EXPECT_NEAR(Part("DropTooltip")->WorldRect().Min().x, 12, 0.5f);
    game.Wait(2);
    Tap("@CostChip_Material_1");
    game.Wait(2);
    Shot("forge_tooltip");
    EXPECT_TRUE(Sees("SOURCE: Drops from Tempest Wyvern"));
    EXPECT_NEAR(Part("DropTooltip")->WorldRect().Min().y, Part("CostChip_Material_1")->WorldRect().Max().y + 12, 0.5f);
    game.Wait(1.1);
    EXPECT_FALSE(game.Sees("SOURCE:"));
}

TEST_F(RelicForge, TheListKeepsItsPlaceOverAnUpgradeButNotOverASort) {
    for (const char* heroId : {"Runa", "Skarn", "Seren", "Kragg"}) AddHero(heroId);
    Fund(10'000, 20);
    Open();
    ScrollView& list = Part("ReferenceRelicScroll").With<ScrollView>();
    EXPECT_NEAR(list.NormalizedPosition(), 1, 0.001f);
    game.Drag("@RelicRow_Seren", {0, -300});
    game.Wait(3);
    const float place = list.NormalizedPosition();
    EXPECT_LT(place, 0.9f);

    Tap("@ReferenceForgeBar/Upgrade");
    EXPECT_NEAR(list.NormalizedPosition(), place, 0.01f);
    Tap("@ReferenceTab_LEVEL");
    EXPECT_NEAR(list.NormalizedPosition(), 1, 0.001f);
    EXPECT_EQ(Screen().gearListContent->Child(1).Name(), "RelicRow_Aeryn");
    EXPECT_TRUE(Part("RelicRow_Zure")["Selected"]->IsActive());
}

TEST_F(RelicForge, SelectionFollowsTheFocusHeroAndTaps) {
    profile->ownedHeroes.erase(profile->ownedHeroes.begin(), profile->ownedHeroes.begin() + 2);
    profile->ownedHeroes.push_back(OwnedHeroData::CreateNew("Divov"));
    UpgradeSceneController::PendingFocusHeroId = "Corvin";
    Open();
    EXPECT_TRUE(Sees("CORVIN'S SIGNATURE RELIC"));
    EXPECT_TRUE(Sees(fmt::format("2 / {}", RelicDatabase::TotalCount())));
    EXPECT_EQ(UpgradeSceneController::PendingFocusHeroId, "");

    Tap("No relic yet");
    EXPECT_TRUE(Sees("This hero has no relic yet."));
    EXPECT_FALSE(game.Sees("SIGNATURE RELIC"));
    Tap("@RelicRow_Zure");
    EXPECT_TRUE(Sees("ZURE'S SIGNATURE RELIC"));

    profile->ownedHeroes.clear();
    Screen().Refresh();
    EXPECT_TRUE(Screen().emptyStateRoot->IsActive());
    EXPECT_FALSE(game.Sees("SIGNATURE RELIC"));
}

TEST_F(RelicForge, EachStatRowShowsItsOwnStatsIcon) {
    Open();
    EXPECT_TRUE(Sees("ATTACK"));
    EXPECT_TRUE(Sees("HEALTH"));
    const auto iconOf = [](int row) {
        return Part(fmt::format("StatRow_{}", row))["IconFrame/Icon"].With<Image>().GetSprite().Name();
    };
    EXPECT_NE(iconOf(0), iconOf(1));
}

TEST_F(RelicForge, AnArtifactIsTakenFromAnotherHeroAndRemoved) {
    profile->ownedGear.push_back(MakeArtifact("fang", GearStatType::CritChance));
    profile->ownedGear.push_back(MakeArtifact("heart"));
    profile->EquipGear("Ruvo", "fang");
    Open();
    Tap("@AccessorySlot");
    Tap("TAKE FROM\nRUVO");
    EXPECT_FALSE(game.Sees("SELECT ARTIFACT"));
    EXPECT_EQ(profile->FindEquipment("Zure")->artifactInstanceId, "fang");
    EXPECT_EQ(profile->FindEquipment("Ruvo")->artifactInstanceId, "");
    EXPECT_TRUE(Sees("CRITS DEAL +50% DAMAGE"));
    Shot("forge_artifact");

    Tap("@AccessorySlot");
    Shot("forge_picker");
    for (const test::ScreenFault& fault : test::FindScreenFaults(11)) {
        EXPECT_NE(fault.kind, test::ScreenFault::Kind::Unframed) << fault.line;
    }
    Tap("SELECT ARTIFACT");
    Tap("REMOVE ARTIFACT");
    EXPECT_EQ(profile->FindEquipment("Zure")->artifactInstanceId, "");
    EXPECT_TRUE(Sees("TAP TO SELECT"));
    EXPECT_FALSE(game.Sees("CRITS DEAL"));
}

TEST_F(RelicForge, ThePickerWaitsForTheServerAndStaysOpenOnARefusal) {
    profile->ownedGear.push_back(MakeArtifact("heart"));
    Open();
    GoOnline();
    auto& server = backend->On(&IBackendService::RequestTrustedUpgrade);
    server.Hang();
    Tap("@AccessorySlot");
    Tap("@Accessory_heart");
    game.Back();
    Tap("@Accessory_heart");
    Tap("@Close");
    EXPECT_TRUE(Sees("EQUIPPING..."));
    EXPECT_EQ(server.Calls(), 1);

    server.Release({.errorCode = "invalid_request"});
    game.Wait(0.2);
    EXPECT_TRUE(Sees("Could not equip artifact"));
    EXPECT_TRUE(Sees("TAP AN ITEM TO EQUIP IT"));
    game.Back();
    game.Wait(1);
    EXPECT_FALSE(game.Sees("SELECT ARTIFACT"));
    EXPECT_TRUE(Sees("RELIC FORGE"));

    // An answer that comes after the screen has gone touches nothing.
    Tap("@AccessorySlot");
    Tap("@Accessory_heart");
    Open();
    server.Release({.errorCode = "invalid_request", .errorMessage = "Too late"});
    game.Wait(0.2);
    EXPECT_FALSE(game.Sees("Too late"));
}

TEST_F(RelicForge, TheLayoutFitsTheSafeAreaAndTheBackdropCoversTheScreen) {
    Open();
    game.Resize({2400, 1080});
    qv::Screen::SetSafeArea({80, 0, 2320, 1080});
    game.Wait(0.1);
    Shot("forge_wide");
    EXPECT_NEAR(Part("ZeduvUdeziSafeRoot")->WorldRect().Min().x, 280, 0.5f);
    EXPECT_GE(Part("Background")->Size().x, 2399.5f);

    qv::Screen::SetSafeArea({});
    game.Resize({1024, 768});
    game.Wait(0.1);
    Shot("forge_narrow");
    EXPECT_NEAR(Part("ZeduvUdeziSafeRoot")->Scale().x, 0.75f, 0.001f);
    EXPECT_NEAR(Part("Background")->Size().y, 1080, 0.5f);
}

TEST_F(RelicForge, WithoutTheSharedTopBarTheScenesOwnIsFilled) {
    test::ExpectError("Shared top bar prefab missing");
    Fund(250'000, 7);
    profile->gems = 99'999;
    Scenes::Loaded().Subscribe(kForever, [] { Screen().sharedTopBarTemplate = "Nothing"; });
    Open();
    Shot("forge_own_bar");
    EXPECT_EQ(Screen().goldText.With<Text>().GetText(), "250K");
    EXPECT_EQ(Screen().gemsText.With<Text>().GetText(), "99,999");
    EXPECT_EQ(Screen().relicCommonCountText.With<Text>().GetText(), "7");
    EXPECT_FALSE(Screen().ironOreCountText->IsActiveInHierarchy());
    EXPECT_TRUE(Screen().backButton->IsUsable());
    EXPECT_EQ(Part("UpgradeMaxButton")->Position().x - Part("UpgradeButton")->Position().x, 372 + 16);
}

}  // namespace
}  // namespace qv
