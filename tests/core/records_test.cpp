/*
 * Exercises the conversion of plain records to JSON and back, and the defaults and refusals that
 * come with it. ToJson and ToJsonText write a record, and FromJsonText reads one or returns an
 * empty result when the text does not fit the type. Two tests at the end leave JSON aside and
 * check which fallback a spin result or a recovery failure picks.
 */
#include <gmock/gmock.h>

#include "core/profile/player_profile.h"
#include "core/records/account_records.h"
#include "core/records/arena_records.h"
#include "core/records/battle_records.h"
#include "core/records/mission_records.h"
#include "core/records/roulette_records.h"
#include "core/records/title_config.h"
#include "core/records/upgrade_records.h"
#include "support/builders.h"

namespace qv::test {
namespace {

TEST(Records, ProfileSurvivesItsJsonFormButTheServerClockDoesNot) {
    const auto profile = MakeProfile({"Diza_01"});
    // Too large for 32 bits, so a narrower integer anywhere on the way would show as a changed
    // amount.
    profile->gold = 5'000'000'000;
    profile->lastLoginUtc = DateTime(2026, 3, 4, 5, 6, 7);
    profile->ownedGear.push_back(MakeGear("g1", GearSlot::Boots, GearStatType::Speed, 12, Rarity::Uncommon));
    // Set so that the last check proves the clock reading is left out of the JSON, not that there
    // was none to write.
    profile->CaptureTrustedServerUtc(1'800'000'000'000);

    const Json json = ToJson(*profile);
    // Enums are stored as numbers, so renumbering Rarity would change what stored gear means.
    EXPECT_EQ(json["ownedGear"].At(0)["rarity"].AsInt(), 4);
    const auto loaded = FromJsonText<PlayerProfile>(json.Dump());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->gold, profile->gold);
    EXPECT_EQ(loaded->lastLoginUtc, profile->lastLoginUtc);
    // Comparing the whole text also covers the written fields that have no check of their own.
    EXPECT_EQ(ToJsonText(*loaded), json.Dump());
    EXPECT_FALSE(loaded->TryGetTrustedServerUtc());
}

TEST(Records, MissingAndNullKeysKeepTheirDefaults) {
    // A null list counts as a missing key, and a null entry inside a list is dropped, so two
    // entries give one hero.
    const auto profile = FromJsonText<PlayerProfile>(R"({"inventory":null,"ownedHeroes":[null,{"heroId":"A"}]})");
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->energy, 30);
    EXPECT_EQ(profile->trustedDungeonProgressWeek, kNoWeek);
    ASSERT_EQ(profile->ownedHeroes.size(), 1u);
    EXPECT_EQ(profile->ownedHeroes[0].stars, 1);

    const auto page = FromJsonText<LadderPage>(R"({"entries":[null,{"rank":3}]})");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->entries.size(), 1u);
    EXPECT_EQ(page->entries[0]->attemptsRemaining, -1);
    EXPECT_FALSE(page->youEntry);
}

TEST(Records, MalformedJsonGivesNoRecord) {
    // 3000000000 is above the 32-bit maximum of 2147483647 and is refused, not wrapped. One bad
    // value deep inside, such as the 7 in the inventory, costs the whole record.
    for (const char* text : {"", "{", "[]", "null", R"({"goldEarned":"many"})", R"({"goldEarned":3000000000})",
                             R"({"success":true,"trustedProfile":{"inventory":[7]}})"}) {
        EXPECT_FALSE(FromJsonText<BattleResult>(text)) << text;
    }
    EXPECT_FALSE(FromJsonText<TitleConfig>(R"({"activeEvents":[{"startUtc":"soon"}]})"));
}

TEST(Records, UpgradeRequestGoesOutInItsWireForm) {
    // The text is compared as a whole, so key order and the written-out defaults are part of the
    // contract.
    EXPECT_EQ(ToJsonText(TrustedUpgradeRequest{.requestId = "r", .action = "gear_equip"}),
              R"({"schemaVersion":4,"requestId":"r","action":"gear_equip","heroId":"","skillIndex":-1,"talentTree":"",)"
              R"("talentNode":-1,"gearInstanceId":"","gearSlot":-1,"requestedLevels":1,"targetLevel":-1,)"
              R"("compactResponse":false})");
}

TEST(Records, ClaimResultCarriesTheStateToo) {
    const auto claim = FromJsonText<MissionClaimResult>(
        R"({"missions":[{"missionId":"m","progress":2}],"rewardAmount":7,"trustedProfile":{"gems":9}})");
    ASSERT_TRUE(claim);
    ASSERT_TRUE(claim->missions);
    EXPECT_EQ(claim->missions->at(0).progress, 2);
    EXPECT_EQ(claim->rewardAmount, 7);
    EXPECT_EQ(claim->trustedProfile->gems, 9);
}

TEST(Records, SpinPullsComeFromTheFirstFormThatHasAny) {
    RouletteSpinResult spin;
    EXPECT_TRUE(spin.Pulls().empty());
    spin.heroId = "top";
    EXPECT_EQ(spin.Pulls().at(0).heroId, "top");
    // The earlier forms stay filled in as each new one is added, which proves the precedence:
    // results, then pulls, then the single heroId.
    spin.pulls = {{.heroId = "pulls"}};
    EXPECT_EQ(spin.Pulls().at(0).heroId, "pulls");
    spin.results = {{.heroId = "results"}};
    EXPECT_EQ(spin.Pulls().at(0).heroId, "results");
}

TEST(Records, RecoveryFailureAlwaysSaysSomething) {
    const AccountRecoveryResult failure = AccountRecoveryResult::Fail("", "");
    EXPECT_EQ(failure.errorCode, "Unknown");
    EXPECT_EQ(failure.errorMessage, "The account request failed.");
}

}  // namespace
}  // namespace qv::test
