/*
 * Checks how a profile sent by the server is merged into the local one by ApplyTrustedSnapshot. A
 * snapshot without success is ignored; otherwise plain fields are taken over, some values are
 * clamped or chosen by version, and the ids of newly owned heroes are returned. The second
 * argument keeps local stage progress and the third keeps local shard counts. Gear and skill
 * levels stay local until gearDataVersion reaches 3, when the server's state replaces them. The
 * tests that need a signed-in account use the SignedInTest fixture.
 */
#include <gmock/gmock.h>

#include "base/collections.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "support/builders.h"
#include "support/signed_in_test.h"
#include "ui/common/hero_unlock_announcement.h"

namespace qv::test {
namespace {

using testing::ElementsAre;

TEST(TrustedSnapshot, FailedSnapshotChangesNothing) {
    PlayerProfile profile{.gold = 50};
    // success is left at its default, so neither the gold nor the server time may get through.
    profile.ApplyTrustedSnapshot({.serverUtcMs = 1000, .gold = 1});
    EXPECT_EQ(profile.gold, 50);
    EXPECT_FALSE(profile.TryGetTrustedServerUtc());
}

// Guards against a field that is added to both records and forgotten in the merge, or merged into its neighbour.
TEST(TrustedSnapshot, EveryPlainFieldThatBothRecordsHaveIsTakenOver) {
    // Left out because the merge does not simply copy them, so a made-up value need not come back
    // unchanged. factionOrders, for example, goes from 7 to 4 in the next test.
    const std::string clamped[] = {"xpCurveVersion", "factionOrders", "maxFactionOrders", "welcomeOfferStartUtc"};
    const Json fresh = ToJson(PlayerProfile{});
    const Json fields = ToJson(TrustedProfileSnapshot{});
    Json sent = Json::Object({{"success", true}});
    int number = 10;
    for (const auto& [key, value] : fields.Members()) {
        if (!fresh.Has(key) || Contains(clamped, key)) continue;
        // Each value is picked to expose a mistake: a flag is the opposite of its default, so a
        // forgotten copy shows; numbers count up from 11 and texts repeat their key, so a value
        // that lands in a neighbouring field shows too. Other kinds of values, such as lists, are
        // not sent and need tests of their own.
        if (value.IsBool()) sent.Set(key, !fresh[key].AsBool());
        if (value.IsInteger()) sent.Set(key, ++number);
        if (value.IsString()) sent.Set(key, key);
    }

    PlayerProfile profile;
    profile.ApplyTrustedSnapshot(FromJson<TrustedProfileSnapshot>(sent).value());
    const Json merged = ToJson(profile);
    // The flag steers the merge and is not one of the values to compare.
    sent.Remove("success");
    for (const auto& [key, value] : sent.Members()) EXPECT_EQ(merged[key].Dump(), value.Dump()) << key;
}

TEST(TrustedSnapshot, OutOfRangeValuesAreClampedAndClientFieldsKept) {
    PlayerProfile profile{.progressionRevision = 8, .tutorialStep = 50, .battlePassSeasonId = "s1"};
    profile.ApplyTrustedSnapshot({.success = true,
                                  .gold = -5,
                                  .progressionRevision = 5,
                                  .playerLevel = 500,
                                  .energy = 99,
                                  .factionOrders = 7,
                                  .maxFactionOrders = 9,
                                  .factionTokenProgress = {{.winsTowardNext = 9, .winsRequired = 0}},
                                  .orreryEssenceBalance = 12});
    EXPECT_EQ(profile.gold, 0);
    // The revision does not go backwards: an older 5 leaves the local 8 in place.
    EXPECT_EQ(profile.progressionRevision, 8);
    EXPECT_EQ(profile.playerLevel, 120);
    // Energy may lie above the 30 that a new profile starts with, so 99 is kept.
    EXPECT_EQ(profile.energy, 99);
    // A larger maximum from the server does not help: 7 orders with a maximum of 9 still end as 4.
    EXPECT_EQ(profile.factionOrders, 4);
    // The winsRequired of 0 is not used as the limit, which would leave no progress at all; the 9
    // wins are cut to 3.
    EXPECT_EQ(profile.factionTokenProgress.at(0).winsTowardNext, 3);
    // The essence balance has no plain field to go to here; it is read back as the count of an
    // inventory item.
    EXPECT_EQ(profile.GetItemCount("OrreryEssence"), 12);
    EXPECT_EQ(profile.orreryContractGoal, 60);
    // The snapshot sets neither this nor the season, so the client's own values must outlive the
    // merge.
    EXPECT_EQ(profile.tutorialStep, 50);
    EXPECT_EQ(profile.battlePassSeasonId, "s1");
}

TEST(TrustedSnapshot, VersionsChooseTheRosterAndTheOfferWindow) {
    TrustedProfileSnapshot snapshot{.success = true,
                                    .rouletteRotationId = "old",
                                    .rouletteRotationV2CatalogVersion = 2,
                                    .rouletteRotationV2Id = "new",
                                    .welcomeOfferStartUtc = "old",
                                    .welcomeOfferV3StartUtc = "new",
                                    .welcomeChoiceVersion = 3};
    PlayerProfile profile;
    profile.ApplyTrustedSnapshot(snapshot);
    EXPECT_EQ(profile.rouletteRotationId, "new");
    EXPECT_EQ(profile.welcomeOfferStartUtc, "new");

    // One number decides each choice: catalogue version 2 takes the V2 roster and 3 falls back to
    // the older one, while a contract version of 2 brings back the older offer start. The choice
    // is made anew at each merge, so the "new" values from before do not stick.
    snapshot.rouletteRotationV2CatalogVersion = 3;
    snapshot.welcomeOfferContractVersion = 2;
    profile.ApplyTrustedSnapshot(snapshot);
    EXPECT_EQ(profile.rouletteRotationId, "old");
    EXPECT_EQ(profile.welcomeOfferStartUtc, "old");
}

TEST(TrustedSnapshot, LocalStageProgressSurvivesOnlyWhenAskedFor) {
    PlayerProfile profile;
    profile.ApplyVerifiedStageProgress("1-1", 3);
    profile.ApplyVerifiedStageProgress("1-2", 1);
    const TrustedProfileSnapshot snapshot{
        .success = true, .clearedStages = {"1-1", "1-3"}, .stageStars = {{"1-1", 1}, {"1-3", 2}}};

    profile.ApplyTrustedSnapshot(snapshot, true);
    // The server's stages come first in their order, and local ones that it lacks are appended.
    // For 1-1 the local 3 stars beat the server's 1.
    EXPECT_THAT(profile.clearedStages, ElementsAre("1-1", "1-3", "1-2"));
    EXPECT_EQ(profile.GetStarsForStage("1-1"), 3);
    EXPECT_EQ(profile.GetStarsForStage("1-3"), 2);

    // Without the flag the server's list replaces the local one, so 1-2 is gone and 1-1 drops from
    // 3 stars to 1.
    profile.ApplyTrustedSnapshot(snapshot, false);
    EXPECT_FALSE(profile.IsStageCleared("1-2"));
    EXPECT_EQ(profile.GetStarsForStage("1-1"), 1);
}

TEST(TrustedSnapshot, NewHeroesAreDressedUntilTheServerOwnsTheGear) {
    InstallHeroes({MakeHero("Diza"), MakeHero("Ruvo"), MakeHero("Divov")});
    const auto profile = MakeProfile({"Diza_01"});
    profile->SetSkillLevel("Diza_01", 0, 4);
    TrustedProfileSnapshot snapshot{.success = true, .ownedHeroes = {{"Diza_01"}, {"Ruvo_01"}}, .gearDataVersion = 2};

    EXPECT_THAT(profile->ApplyTrustedSnapshot(snapshot), ElementsAre("Ruvo_01"));
    // Only Ruvo is dressed, with five pieces and a relic. Diza was owned before the merge and gets
    // nothing, although she has no gear either.
    EXPECT_EQ(profile->ownedGear.size(), 6u);
    EXPECT_EQ(profile->GetSkillLevel("Diza_01", 0), 4);

    snapshot.gearDataVersion = 3;
    snapshot.ownedHeroes.push_back({"Divov_01"});
    EXPECT_THAT(profile->ApplyTrustedSnapshot(snapshot), ElementsAre("Divov_01"));
    // At version 3 the snapshot's empty gear list is taken at its word: Ruvo's six pieces go and
    // Divov gets none. The skill level, which the snapshot does not mention, falls back to 1.
    EXPECT_TRUE(profile->ownedGear.empty());
    EXPECT_EQ(profile->GetSkillLevel("Diza_01", 0), 1);
}

TEST(TrustedSnapshot, ShardCacheIsMergedOnlyWhenAskedFor) {
    const auto profile = MakeProfile();
    const TrustedProfileSnapshot snapshot{.success = true, .heroShards = {{"Ruvo", 2}}};
    profile->AddShards("Ruvo", 9);
    profile->ApplyTrustedSnapshot(snapshot, true, true);
    EXPECT_EQ(profile->GetShardCount("Ruvo"), 9);

    // Taking the server's count replaces the local 9 by 2, and a later merge must not bring the 9
    // back.
    profile->ApplyTrustedSnapshot(snapshot, true, false);
    profile->ApplyTrustedSnapshot(snapshot, true, true);
    EXPECT_EQ(profile->GetShardCount("Ruvo"), 2);
}

using TrustedSnapshotSignedIn = SignedInTest;

TEST_F(TrustedSnapshotSignedIn, OnlyHeroesAfterTheFirstAreAnnounced) {
    InstallHeroes({MakeHero("Diza"), MakeHero("Ruvo")});
    TrustedProfileSnapshot snapshot{.success = true, .ownedHeroes = {{"Diza_01"}}};
    profile->ApplyTrustedSnapshot(snapshot);
    // The first hero of an account arrives without an announcement; the next merge adds a second
    // one, and that is announced.
    EXPECT_FALSE(HeroUnlockAnnouncement::HasPending());

    snapshot.ownedHeroes.push_back({"Ruvo_01"});
    profile->ApplyTrustedSnapshot(snapshot);
    EXPECT_TRUE(HeroUnlockAnnouncement::HasPending());
}

TEST_F(TrustedSnapshotSignedIn, ANewDungeonWeekDropsClearsThatWouldOtherwiseBePreserved) {
    GoOnline();
    profile->ApplyTrustedSnapshot({.success = true,
                                   .dungeonProgressWeek = 12,
                                   .dungeonClearedStages = {"10-1", "10-2"},
                                   .dungeonStageStars = {{"10-2", 3}}});
    profile->ApplyVerifiedStageProgress("1-1", 3);
    EXPECT_EQ(profile->GetStarsForStage("10-2"), 3);

    profile->ApplyTrustedSnapshot({.success = true, .dungeonProgressWeek = 13, .dungeonClearedStages = {"10-1"}});
    // 1-1 is not in the snapshot and survives, so local progress is being preserved. 10-2 goes all
    // the same, with its 3 stars, because the week moved from 12 to 13; 10-1 stays because the new
    // week lists it.
    EXPECT_THAT(profile->clearedStages, ElementsAre("1-1", "10-1"));
    EXPECT_EQ(profile->GetStarsForStage("10-2"), 0);
}

}  // namespace
}  // namespace qv::test
