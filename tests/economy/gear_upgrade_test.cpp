/*
 * Covers the prices and stat growth of gear, and the upgrade, equip and unequip actions offline
 * and online. The pure price and stat functions are tested on loose pieces; the actions go through
 * a fixture whose profile owns a helmet and boots. Online, one action at a time is sent under a
 * request id, and the scripted answer decides whether that id is kept for a retry or given up. The
 * last test applies a server result straight to the profile, without a request.
 */
#include "economy/gear_upgrade_manager.h"
#include "economy/trusted_upgrade_state_applier.h"
#include "support/signed_in_test.h"
#include "support/test_time.h"

namespace qv {
namespace {

using namespace GearUpgradeManager;

// The name and the stat of 10 are fixed because prices depend on slot, rarity and level, while the
// stat tests pass their base value separately.
OwnedGearData Piece(GearSlot slot, Rarity rarity, int level = 0) {
    OwnedGearData gear = test::MakeGear("piece", slot, GearStatType::Attack, 10, rarity);
    gear.level = level;
    return gear;
}

// Drops the material names but keeps the order of the rows, so the expected lists depend on that
// order.
std::vector<int> Amounts(const std::vector<MaterialRequirement>& rows) {
    std::vector<int> amounts;
    for (const MaterialRequirement& row : rows) amounts.push_back(row.amount);
    return amounts;
}

TEST(GearPrices, RoundHalfToEvenAndSumOverAWholeRun) {
    EXPECT_EQ(Amounts(GetMaterialRequirements(Piece(GearSlot::Weapon, Rarity::Rare, 4))), (std::vector{4, 2}));
    EXPECT_EQ(GetMaterialCost(Piece(GearSlot::Boots, Rarity::Rare, 2)), 22);
    EXPECT_EQ(GetMaterialCost(Piece(GearSlot::Boots, Rarity::Rare, 3)), 32);
    // Level 20 is the top, so there is no next step to pay for.
    EXPECT_EQ(GetMaterialCost(Piece(GearSlot::Boots, Rarity::Rare, 20)), 0);

    // Asking for 25 prices the run up to level 20. The Legendary run to 20 below rests on the same
    // 261,600 gold, times 8.
    const AggregateCost armor = GetAggregateCost(Piece(GearSlot::Chest, Rarity::Common), 25);
    EXPECT_EQ(Amounts(armor.materials), (std::vector{246, 29, 193, 105}));
    EXPECT_EQ(armor.goldCost, 261'600);
    const AggregateCost relic = GetAggregateCost(Piece(GearSlot::Weapon, Rarity::Legendary), 20);
    EXPECT_EQ(Amounts(relic.materials), (std::vector{96, 36, 183, 60}));
    EXPECT_EQ(relic.goldCost, 8 * 261'600);
}

TEST(GearStats, GrowByAtLeastOnePointALevel) {
    const OwnedGearData armor = Piece(GearSlot::Chest, Rarity::Epic);
    EXPECT_EQ(GetEffectiveValueAtLevel(armor, 10, 1), 12);
    EXPECT_EQ(GetEffectiveValueAtLevel(armor, 30, 1), 34);
    // A small value must not stand still through rounding, so 3 becomes 4.
    EXPECT_EQ(GetEffectiveValueAtLevel(armor, 3, 1), 4);
    // A negative base gives 0, and in the next line the largest int stays where it is instead of
    // overflowing.
    EXPECT_EQ(GetEffectiveValueAtLevel(armor, -3, 9), 0);
    EXPECT_EQ(GetEffectiveValueAtLevel(armor, INT32_MAX, 25), INT32_MAX);
    // Growth is linear on the base value: 5 levels add 5 * 12 to 100. Compounding would give about
    // 176.
    EXPECT_EQ(GetEffectiveValueAtLevel(Piece(GearSlot::Weapon, Rarity::Common), 100, 5), 160);
}

class Gear : public test::SignedInTest {
protected:
    Gear() { profile->ownedGear = {helmet, test::MakeGear("boots", GearSlot::Boots, GearStatType::CritChance, 5)}; }

    // Reads the result at once, so it suits calls that finish without a later release; the test
    // that leaves the server hanging keeps the task and awaits it.
    TrustedUpgradeResult Equip(const char* instanceId) { return EquipAsync(profile, "Hero", instanceId).Result(); }

    // Echoes the request's id, action, hero and piece, because an answer that does not match its
    // request is turned down.
    static TrustedUpgradeResult Confirm(TrustedUpgradeRequest request) {
        auto snapshot = std::make_shared<TrustedProfileSnapshot>();
        snapshot->success = true;
        return {.success = true,
                .requestId = request.requestId,
                .action = request.action,
                .heroId = request.heroId,
                .gearInstanceId = request.gearInstanceId,
                .trustedProfile = snapshot};
    }

    // The profile holds a copy of this piece. An upgrade shows in that copy, while this one stays
    // at level 0.
    const OwnedGearData helmet = test::MakeGear("helmet", GearSlot::Helmet, GearStatType::HP, 12);
    test::ScriptedOperation<TrustedUpgradeResult, TrustedUpgradeRequest>& server =
        backend->On(&IBackendService::RequestTrustedUpgrade);
};

TEST_F(Gear, AnUpgradeTakesItsWholePriceOrNothing) {
    profile->gold = 700;
    profile->AddItem("UpgradeIronOre", 17);
    EXPECT_EQ(GetMaxAffordableLevel(*profile, helmet), 2);
    // The gold covers three levels but the ore does not. For four levels both fall short, and the
    // gold is reported.
    EXPECT_EQ(TryUpgradeAsync(profile, helmet, 3).Result().errorMessage, "Not enough upgrade materials");
    EXPECT_EQ(TryUpgradeAsync(profile, helmet, 4).Result().errorMessage, "Not enough gold");
    EXPECT_EQ(Saves(), 0);

    EXPECT_TRUE(TryUpgradeAsync(profile, helmet, 2).Result().success);
    EXPECT_EQ(profile->GetGearByInstanceId("helmet")->level, 2);
    EXPECT_EQ(profile->gold, 400);
    // Two levels took 16 of the 17 ore and 300 of the 700 gold.
    EXPECT_EQ(profile->GetItemCount("UpgradeIronOre"), 1);
    // The upgrade, and the missions that counted it.
    EXPECT_EQ(Saves(), 2);
}

TEST_F(Gear, AnArtifactIsRefusedInAnySlot) {
    profile->ownedGear[0].templateName = "Artifact_Crown";
    EXPECT_EQ(TryUpgradeAsync(profile, profile->ownedGear[0]).Result().errorCode, "artifact_upgrade_unavailable");
}

TEST_F(Gear, OfflineOnlyOwnedPiecesAreEquipped) {
    EXPECT_FALSE(Equip("unknown").success);
    EXPECT_TRUE(Equip("helmet").success && Equip("boots").success);
    EXPECT_FLOAT_EQ(GetEquippedPercentBonuses(*profile, "Hero").hpPct, 0.12f);
    EXPECT_FLOAT_EQ(GetEquippedSpecialPercents(*profile, "Hero").critChancePct, 0.05f);
    EXPECT_TRUE(UnequipAsync(profile, "Hero", GearSlot::Helmet).Result().success);
    EXPECT_EQ(GetEquippedPercentBonuses(*profile, "Hero").hpPct, 0);
    // Choosing the best gear needs the server, so offline it is refused.
    EXPECT_EQ(EquipBestAsync(profile, "Hero").Result().errorCode, "local_mock");
}

TEST_F(Gear, OnlineAnUnfinishedActionKeepsItsRequestIdAndBlocksOthers) {
    GoOnline();
    server.Throw();
    EXPECT_EQ(Equip("helmet").errorCode, "retryable");
    // The helmet's outcome is unknown after the exception, so another action is refused before it
    // reaches the server. That is why the four helmet attempts are requests 0 to 3.
    EXPECT_EQ(Equip("boots").errorCode, "progression_in_progress");
    server.Answer({.errorCode = "timeout"});
    Equip("helmet");
    server.Answer({.success = true, .requestId = "someone-elses"});
    EXPECT_EQ(Equip("helmet").errorCode, "response_mismatch");
    server.AnswerWith(Confirm);
    EXPECT_TRUE(Equip("helmet").success);
    EXPECT_EQ(server.Request(0).requestId, server.Request(3).requestId);

    // This refusal is final: the id is given up, and the second attempt gets a new one.
    server.Answer({.errorCode = "invalid_request"});
    Equip("boots");
    Equip("boots");
    EXPECT_NE(server.Request(4).requestId, server.Request(5).requestId);
}

TEST_F(Gear, APendingActionNeitherBlocksNorFreesTheNextAccounts) {
    GoOnline();
    server.Hang();
    const auto abandoned = EquipAsync(profile, "Hero", "helmet");
    SwitchAccount("player-2");
    const auto fresh = EquipAsync(profile, "Hero", "boots");
    EXPECT_EQ(server.Calls(), 2);

    server.Release({.errorCode = "account_changed"});
    test::Await(abandoned);
    // The end of the old account's request must not clear the new account's pending one, so this
    // is still refused. It sends nothing, and LastRequest below is still the boots.
    EXPECT_EQ(Equip("helmet").errorCode, "progression_in_progress");
    server.Release(Confirm(server.LastRequest()));
    EXPECT_TRUE(test::Await(fresh).success);
}

TEST_F(Gear, ACompactAnswerIsAppliedOnlyWhenSoundAndNotOlder) {
    profile->progressionRevision = 5;
    TrustedUpgradeResult result{.success = true,
                                .action = "gear_upgrade",
                                .gearInstanceId = "helmet",
                                .newLevel = 21,
                                .finalGold = 9,
                                .progressionRevision = 6};
    // 21 is above the highest level, so the whole result is refused.
    EXPECT_FALSE(TrustedUpgradeStateApplier::Apply(*profile, result));
    result.newLevel = 3;
    result.progressionRevision = 4;
    // Revision 4 is older than the profile's 5. The result counts as handled and returns true, but
    // the gold stays at 0.
    EXPECT_TRUE(TrustedUpgradeStateApplier::Apply(*profile, result));
    EXPECT_EQ(profile->gold, 0);
    result.progressionRevision = 6;
    EXPECT_TRUE(TrustedUpgradeStateApplier::Apply(*profile, result));
    EXPECT_EQ(profile->gold, 9);
    EXPECT_EQ(profile->ownedGear[0].level, 3);
}

}  // namespace
}  // namespace qv
