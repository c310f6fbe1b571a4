// What a progression pack's details show beside each floor: the account's current value, and the floor written so
// that it never reads below that value.
#include "core/profile/player_profile.h"
#include "shop/store_pack_details_popup.h"
#include "support/builders.h"
#include "support/signed_in_test.h"

namespace qv::test {
namespace {

using Popup = StorePackDetailsPopup;

// Checks static helpers of the details popup without opening it. The first test feeds plain
// numbers to the two formatters. The second builds a hero and gear in the signed-in profile, then
// asks the popup's lookups for the values those formatters would be given. A floor below the
// current value is raised to it (12 against 10 gives 12 > 12), an unknown value reads as a
// question mark, and a negative one reads as 0.
TEST(StorePackFloorValuesTest, AFloorIsWrittenBesideTheCurrentValueAndNeverBelowIt) {
    const std::tuple<int, int, bool, std::string, std::string> cases[] = {{12, 10, true, "12 > 12", "12>12"},
                                                                          {0, 10, false, "? > 10", "?>10"},
                                                                          {0, 10, true, "0 > 10", "0>10"},
                                                                          {3, 1500, true, "3 > 1,500", "3>1500"},
                                                                          {-4, 5, true, "0 > 5", "0>5"}};
    for (const auto& [current, floor, known, full, compact] : cases) {
        EXPECT_EQ(Popup::FormatFloorTransition(current, floor, known), full);
        EXPECT_EQ(Popup::FormatCompactFloorTransition(current, floor, known), compact);
    }
}

class StorePackHeroFloorsTest : public SignedInTest {};

TEST_F(StorePackHeroFloorsTest, SkillsCountAsLevelOneAndAnEmptyGearSlotCountsAsNothing) {
    profile->ownedHeroes.push_back({.heroId = "Hero_A", .level = 12, .stars = 2, .instanceId = "a"});
    // ownedHeroes is not added to after this, so a pointer into it stays valid for the rest of the
    // test.
    const OwnedHeroData* owned = Popup::FindOwnedHeroForDisclosure(profile.get(), "Hero_A", nullptr);
    ASSERT_TRUE(owned);
    EXPECT_EQ(Popup::CurrentSkillMinimum(profile.get(), owned, "Hero_A", nullptr), 1);
    EXPECT_EQ(Popup::CurrentLeaderLevel(profile.get(), owned, "Hero_A"), 1);

    HeroEquipment equipment{.heroId = "Hero_A"};
    for (const GearSlot slot : kGearSlots) {
        OwnedGearData gear = MakeGear(std::string("gear_") + ToString(slot), slot);
        // Were the artifact counted, its level 1 would pull the minimum below the other slots' 7.
        gear.level = slot == GearSlot::Artifact ? 1 : 7;
        equipment.SetInstanceIdForSlot(slot, gear.instanceId);
        profile->ownedGear.push_back(gear);
    }
    profile->heroEquipment.push_back(equipment);
    EXPECT_EQ(Popup::CurrentGearMinimum(profile.get(), owned, "Hero_A", nullptr), 7);  // the artifact never counts
    // The profile holds its own copy of equipment, so the slot is cleared there; changing the
    // local would have no effect.
    profile->heroEquipment[0].SetInstanceIdForSlot(GearSlot::Boots, "");
    EXPECT_EQ(Popup::CurrentGearMinimum(profile.get(), owned, "Hero_A", nullptr), 0);
    EXPECT_FALSE(Popup::FindOwnedHeroForDisclosure(profile.get(), "Hero_B", nullptr));
}

}  // namespace
}  // namespace qv::test
