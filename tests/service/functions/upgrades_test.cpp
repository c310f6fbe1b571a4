// The service's hero progression and trusted upgrades charge what the upgrade queue projects on the device.
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/records/upgrade_records.h"
#include "economy/rules/gear_upgrade_rules.h"
#include "economy/rules/skill_upgrade_rules.h"
#include "economy/rules/upgrade_queue_rules.h"
#include "function_fixture.h"
#include "support/builders.h"

namespace qv::test {
namespace {

// This is the id that requests and owned heroes carry. Shards are counted under the hero's
// heroName instead, so the two cannot be swapped.
constexpr const char* kHero = "Aeryn";

// Gives the player one hero, one helmet and the gold, tomes, materials and shards to pay for
// upgrades. Hero levels, stars and unlocks go through one service function, and gear, skills and
// leader abilities through another, so there is a helper for each.
class UpgradesTest : public FunctionTest {
protected:
    // The hero is bound before the body runs, because the body needs its rarity and heroName to
    // pick the right tome and shards. The lookup is dereferenced unchecked, so kHero must exist in
    // the database.
    UpgradesTest() : hero(*HeroDatabase::GetById(kHero)) {
        ChangeProfile([&](PlayerProfile& profile) {
            // This also caps the hero: the level test asks for level 30 and stops at 10.
            profile.playerLevel = 10;
            profile.gold = 1'000'000;
            profile.ownedHeroes.push_back(OwnedHeroData::CreateNew(kHero));
            profile.ownedGear.push_back(MakeGear("helmet", GearSlot::Helmet, GearStatType::Defense, 10, Rarity::Rare));
            profile.AddItem(ToString(SkillUpgradeManager::GetRequiredTome(hero.rarity)), 10);
            profile.AddItem("UpgradeIronOre", 500);
            profile.AddItem("UpgradeSteelIngot", 500);
            profile.AddShards(hero.heroName, 100);
        });
    }

    // The default of -1 stands for no target level, as star_up and unlock send it.
    HeroProgressionResult Progress(const std::string& requestId, const std::string& action, int targetLevel = -1) {
        return CallFor<HeroProgressionResult>(
            "RequestHeroProgression",
            HeroProgressionRequest{
                .requestId = requestId, .action = action, .heroId = kHero, .targetLevel = targetLevel});
    }
    // Takes the whole request, since each action fills in different fields: gear names an instance
    // or a slot, a skill needs a hero and an index.
    TrustedUpgradeResult Upgrade(TrustedUpgradeRequest request) {
        return CallFor<TrustedUpgradeResult>("RequestTrustedUpgrade", request);
    }

    // Refers to the database's own entry rather than a copy, so that entry has to outlive the
    // test.
    const HeroData& hero;
};

TEST_F(UpgradesTest, AHerosLevelsAndStarCostWhatTheQueueChargesAndAReplayChargesNothingMore) {
    const PlayerProfile before = Profile();
    const HeroProgressionResult levels = Progress("levels", "level_up", 4);
    ASSERT_TRUE(levels.success) << levels.errorCode;
    EXPECT_EQ(levels.previousLevel, 1);
    EXPECT_EQ(levels.newLevel, 4);
    EXPECT_EQ(levels.levelsGained, 3);
    // Going from 1 to 4 pays for three steps: 1 to 2, 2 to 3 and 3 to 4.
    EXPECT_EQ(levels.goldSpent, UpgradeQueueRules::HeroLevelsGoldCost(1, 4));
    ASSERT_TRUE(levels.trustedProfile);
    EXPECT_EQ(Profile().gold, before.gold - levels.goldSpent);
    EXPECT_EQ(Profile().FindOwnedHero(kHero)->level, 4);
    // The same id with the same content returns the first answer in full, and the gold checked
    // next has gone down only once.
    EXPECT_EQ(ToJsonText(Progress("levels", "level_up", 4)), ToJsonText(levels));
    EXPECT_EQ(Profile().gold, before.gold - levels.goldSpent);
    // The same levels asked again under a new id: the queue takes "target_reached" as final, not a lack of gold.
    EXPECT_EQ(Progress("levels-again", "level_up", 4).errorCode, "target_reached");
    // A target below the hero's level 4 gets the same answer as one equal to it; levels are never
    // taken back here.
    EXPECT_EQ(Progress("levels-below", "level_up", 2).errorCode, "target_reached");
    EXPECT_EQ(Profile().gold, before.gold - levels.goldSpent);

    const HeroProgressionResult star = Progress("star", "star_up");
    ASSERT_TRUE(star.success) << star.errorCode;
    EXPECT_EQ(star.newStars, star.previousStars + 1);
    // The price goes by the stars the hero had before the upgrade, and it is paid in shards alone.
    EXPECT_EQ(star.shardsSpent, HeroData::GetStarUpgradeCost(star.previousStars));
    EXPECT_EQ(star.goldSpent, 0);
    EXPECT_EQ(Profile().GetShardCount(hero.heroName), 100 - star.shardsSpent);

    // The player's level caps the hero's.
    const HeroProgressionResult capped = Progress("capped", "level_up", 30);
    // A target beyond the cap is met in part: from level 4 the hero is asked to reach 30, gains
    // six levels and succeeds at 10.
    ASSERT_TRUE(capped.success) << capped.errorCode;
    EXPECT_EQ(capped.newLevel, 10);
    // With the hero already at the cap there is no level left to give, so the request now fails
    // instead of succeeding in part.
    EXPECT_EQ(Progress("over", "level_up", 11).errorCode, "level_cap");
}

TEST_F(UpgradesTest, GearSkillAndLeaderLevelsCostWhatTheirRulesPrice) {
    const PlayerProfile before = Profile();
    const TrustedUpgradeResult gear = Upgrade({.requestId = "gear",
                                               .action = "gear_upgrade",
                                               .gearInstanceId = "helmet",
                                               .requestedLevels = 3,
                                               .targetLevel = 3});
    ASSERT_TRUE(gear.success) << gear.errorCode;
    // The price must come from the helmet as it was before the upgrade. Taken from the current
    // profile, it would be the price of the next three levels.
    const auto price = GearUpgradeManager::GetAggregateCost(*before.GetGearByInstanceId("helmet"), 3);
    EXPECT_TRUE(gear.fullyApplied);
    EXPECT_EQ(gear.levelsApplied, 3);
    EXPECT_EQ(gear.goldSpent, price.goldCost);
    EXPECT_EQ(gear.finalGold, before.gold - price.goldCost);
    // Only the presence of materials is checked; their kinds and amounts are not compared with the
    // rule.
    ASSERT_FALSE(gear.materialsSpent.empty());
    EXPECT_EQ(Profile().GetGearByInstanceId("helmet")->level, 3);

    const std::string tome(ToString(SkillUpgradeManager::GetRequiredTome(hero.rarity)));
    const TrustedUpgradeResult skill = Upgrade({.requestId = "skill",
                                                .action = "skill_upgrade",
                                                .heroId = kHero,
                                                .skillIndex = 0,
                                                .requestedLevels = 2,
                                                .targetLevel = 3});
    ASSERT_TRUE(skill.success) << skill.errorCode;
    // A skill with no upgrades yet stands at level 1, so target 3 means two levels at one tome
    // each.
    EXPECT_EQ(skill.tomesSpent, 2);
    EXPECT_EQ(skill.goldSpent, SkillUpgradeManager::GetAggregateCost(1, 3).goldCost);
    EXPECT_EQ(Profile().GetSkillLevel(kHero, 0), 3);

    // An older client asks for one level at a time.
    const TrustedUpgradeResult leader =
        Upgrade({.schemaVersion = 3, .requestId = "leader", .action = "leader_upgrade", .heroId = kHero});
    ASSERT_TRUE(leader.success) << leader.errorCode;
    // With neither a target nor a count in the request, exactly one level is applied.
    EXPECT_EQ(leader.newLevel, leader.previousLevel + 1);
    // Skill and leader upgrades draw on the same kind of tome, so both are taken from the starting
    // 10.
    EXPECT_EQ(Profile().GetItemCount(tome), 10 - skill.tomesSpent - leader.tomesSpent);
    EXPECT_EQ(Profile().GetLeaderAbilityLevel(kHero), leader.newLevel);
}

TEST_F(UpgradesTest, RefusesWhatThePlayerCannotBuyAndChangesNothing) {
    const std::string tome(ToString(SkillUpgradeManager::GetRequiredTome(hero.rarity)));
    // One tome is too few for the two levels that case "f" asks for. The count is lowered before
    // the profile is read, so it belongs to the state that must stay unchanged.
    ChangeProfile([&](PlayerProfile& profile) { profile.SetItemCount(tome, 1); });
    const PlayerProfile before = Profile();
    // Each case that has an id has its own, so none is answered with another's result. The helmet
    // starts at level 0, which is why target 0 counts as already reached.
    const struct {
        TrustedUpgradeRequest request;
        std::string errorCode;
    } upgrades[] = {
        {{.requestId = "", .action = "gear_upgrade", .gearInstanceId = "helmet"}, "invalid_request"},
        {{.requestId = "a", .action = "talent_upgrade", .heroId = kHero}, "invalid_talent"},
        {{.requestId = "b", .action = "gear_upgrade", .gearInstanceId = "nothing", .targetLevel = 1}, "gear_not_owned"},
        {{.requestId = "c", .action = "gear_upgrade", .gearInstanceId = "helmet", .targetLevel = 0}, "target_reached"},
        {{.requestId = "d", .action = "skill_upgrade", .heroId = "Nobody", .skillIndex = 0}, "hero_not_owned"},
        {{.requestId = "e", .action = "skill_upgrade", .heroId = kHero, .skillIndex = 9}, "invalid_skill"},
        {{.requestId = "f", .action = "skill_upgrade", .heroId = kHero, .skillIndex = 0, .targetLevel = 3},
         "not_enough_tomes"},
    };
    for (const auto& refused : upgrades) {
        const TrustedUpgradeResult answer = Upgrade(refused.request);
        EXPECT_FALSE(answer.success) << refused.request.requestId;
        EXPECT_EQ(answer.errorCode, refused.errorCode) << refused.request.requestId;
        // Refusals repeat the action asked for, but the case with an empty id is left out of that
        // check.
        if (!refused.request.requestId.empty()) EXPECT_EQ(answer.action, refused.request.action);
    }
    EXPECT_EQ(Progress("", "level_up").errorCode, "invalid_request");
    EXPECT_EQ(Progress("g", "level_down").errorCode, "invalid_request");
    EXPECT_EQ(Progress("h", "unlock").errorCode, "already_owned");
    // Gold is lowered only now, so that the refusals above cannot come from a lack of it.
    ChangeProfile([](PlayerProfile& profile) { profile.gold = 10; });
    EXPECT_EQ(Progress("i", "level_up", 2).errorCode, "not_enough_gold");
    // The expected profile is the earlier one with just the gold replaced, because the test itself
    // changed that. This works only as long as ChangeProfile leaves the other fields, the revision
    // among them, as they were.
    PlayerProfile poorer = before;
    poorer.gold = 10;
    EXPECT_EQ(ToJsonText(Profile()), ToJsonText(poorer));
}

TEST_F(UpgradesTest, AHeroIsUnlockedFromItsShardsOnce) {
    const HeroData* other = nullptr;
    // Any hero but the owned one will do, and the last match is kept. It needs a heroName, since
    // shards are stored under that and the unlock could not be paid for without it.
    for (const HeroData* candidate : HeroDatabase::AllHeroes()) {
        if (candidate->name != kHero && !candidate->heroName.empty()) other = candidate;
    }
    ASSERT_TRUE(other);
    const int cost = HeroData::GetUnlockShardsCost(other->rarity);
    // Exactly the price is added, so a correct unlock leaves 0 shards.
    ChangeProfile([&](PlayerProfile& profile) { profile.AddShards(other->heroName, cost); });
    const HeroProgressionResult unlocked = CallFor<HeroProgressionResult>(
        "RequestHeroProgression",
        HeroProgressionRequest{.requestId = "unlock", .action = "unlock", .heroId = other->name});
    ASSERT_TRUE(unlocked.success) << unlocked.errorCode;
    EXPECT_TRUE(unlocked.isNewUnlock);
    EXPECT_FALSE(unlocked.instanceId.empty());
    EXPECT_TRUE(Profile().OwnsHero(other->heroName));
    EXPECT_EQ(Profile().GetShardCount(other->heroName), 0);
    const HeroProgressionResult again = CallFor<HeroProgressionResult>(
        "RequestHeroProgression",
        HeroProgressionRequest{.requestId = "again", .action = "unlock", .heroId = other->name});
    // The shards are gone by now too, so this answer shows that ownership is reported ahead of a
    // shortage of shards. The new id keeps it from being a replay of the first unlock.
    EXPECT_EQ(again.errorCode, "already_owned");
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

TEST_F(UpgradesTest, GearIsPutOnAndTakenOffAsOnTheDevice) {
    // Reads the profile anew on each call and returns the id as a string of its own, since the
    // equipment pointer is valid only while the local profile lives. A hero without an equipment
    // record counts as wearing nothing.
    const auto worn = [&] {
        const PlayerProfile profile = Profile();
        const HeroEquipment* equipment = profile.FindEquipment(kHero);
        return equipment ? equipment->GetInstanceIdForSlot(GearSlot::Helmet) : std::string();
    };
    const TrustedUpgradeResult on = Upgrade(
        {.schemaVersion = 3, .requestId = "on", .action = "gear_equip", .heroId = kHero, .gearInstanceId = "helmet"});
    ASSERT_TRUE(on.success) << on.errorCode;
    ASSERT_TRUE(on.trustedProfile);
    EXPECT_EQ(on.gearInstanceId, "helmet");
    EXPECT_EQ(worn(), "helmet");

    // The request carries the slot as a plain number, so the enum is cast. Taking gear off names
    // the slot, while putting it on names the piece.
    const int helmet = static_cast<int>(GearSlot::Helmet);
    const TrustedUpgradeResult off = Upgrade(
        {.schemaVersion = 3, .requestId = "off", .action = "gear_unequip", .heroId = kHero, .gearSlot = helmet});
    ASSERT_TRUE(off.success) << off.errorCode;
    EXPECT_EQ(off.gearSlot, helmet);
    EXPECT_EQ(worn(), "");

    const TrustedUpgradeResult best =
        Upgrade({.schemaVersion = 3, .requestId = "best", .action = "gear_equip_best", .heroId = kHero});
    ASSERT_TRUE(best.success) << best.errorCode;
    // The helmet is the only gear the player owns, so the best set is one piece.
    EXPECT_EQ(best.equippedCount, 1);
    EXPECT_EQ(worn(), "helmet");
    // The count tells how many pieces changed, not how many are worn: the helmet is already on, so
    // a second request under a new id gives 0.
    EXPECT_EQ(Upgrade({.schemaVersion = 3, .requestId = "best-again", .action = "gear_equip_best", .heroId = kHero})
                  .equippedCount,
              0);

    // Read after the equipping above, so the refusals are compared with a hero who wears the
    // helmet.
    const PlayerProfile before = Profile();
    EXPECT_EQ(
        Upgrade({.requestId = "a", .action = "gear_equip", .heroId = "Nobody", .gearInstanceId = "helmet"}).errorCode,
        "hero_not_owned");
    EXPECT_EQ(
        Upgrade({.requestId = "b", .action = "gear_equip", .heroId = kHero, .gearInstanceId = "nothing"}).errorCode,
        "gear_not_owned");
    EXPECT_EQ(Upgrade({.requestId = "c", .action = "gear_unequip", .heroId = kHero, .gearSlot = 99}).errorCode,
              "invalid_slot");
    EXPECT_EQ(ToJsonText(Profile()), ToJsonText(before));
}

}  // namespace
}  // namespace qv::test
