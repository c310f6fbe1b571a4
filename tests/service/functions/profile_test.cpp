/*
 * Checks how the service reads, keeps and answers a player's profile, from the stored text up to
 * the trusted snapshot sent to the device. Most tests write with ChangeProfile, call a service
 * function and compare its answer with the store. The parsing and cache tests go below the calls,
 * since a copy parsed or kept earlier may be used only while the stored text is exactly the one it
 * came from.
 */
#include "campaign/dungeon_weekly_rotation.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "economy/rules/player_level_data.h"
#include "function_fixture.h"
#include "service/functions/profile_cache.h"
#include "service/functions/stored_profile.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::test {
namespace {

using ProfileFunctionsTest = FunctionTest;

TEST_F(ProfileFunctionsTest, TheTrustedProfileIsTheServersCopyAndReadingItChangesNothing) {
    const int week = DungeonWeeklyRotation::GetWeekIndex(now);
    ChangeProfile([&](PlayerProfile& profile) {
        profile.gold = 1234;
        profile.gems = 56;
        profile.trustedDungeonProgressWeek = week;
        profile.clearedStages = {"1-1"};
    });
    const auto snapshot = FromJson<TrustedProfileSnapshot>(Call("GetTrustedProfile"));
    ASSERT_TRUE(snapshot && snapshot->success);
    EXPECT_EQ(snapshot->gold, 1234);
    EXPECT_EQ(snapshot->gems, 56);
    EXPECT_EQ(snapshot->dungeonProgressWeek, week);
    EXPECT_EQ(snapshot->clearedStages, std::vector<std::string>{"1-1"});
    // An exact match to the millisecond is possible because the service is given the fixture's
    // clock, which stands still between calls.
    EXPECT_EQ(snapshot->serverUtcMs, now.UnixMilliseconds());

    // The device's side of the exchange: an empty profile takes the snapshot in and must end with
    // the server's values.
    PlayerProfile onDevice;
    onDevice.ApplyTrustedSnapshot(*snapshot);
    EXPECT_EQ(onDevice.gold, 1234);
    EXPECT_EQ(onDevice.trustedDungeonProgressWeek, week);
}

// The snapshot carries the profile's own values under their names, as the profile's JSON read as a snapshot would.
TEST_F(ProfileFunctionsTest, TheTrustedSnapshotCarriesEveryFieldItSharesWithTheProfile) {
    ChangeProfile([&](PlayerProfile& profile) {
        profile.gold = 1234;
        profile.clearedStages = {"1-1", "1-2"};
        profile.stageStars = {{"1-1", 3}, {"1-2", 2}};
        profile.inventory = {{"XpPotion", 4}};
        profile.missionProgress = {{"daily_win", 2, true}};
        profile.lastEnergyRegenUtc = "2026-12-28T11:00:00Z";
    });
    const PlayerProfile profile = Profile();
    const Json snapshot = service::TrustedSnapshotJson(profile, now);
    const Json stored = ToJson(profile);
    int shared = 0;
    for (const Json::Member& member : snapshot.Members()) {
        const Json& own = stored[member.key];
        // A snapshot member with no namesake in the profile has nothing to be compared with, so it
        // is passed over and not counted.
        if (own.IsAbsent()) continue;
        ++shared;
        EXPECT_EQ(member.value, own) << member.key;
    }
    // Without this floor the loop would pass even if no names matched, because every member would
    // then be skipped.
    EXPECT_GT(shared, 100);
    EXPECT_EQ(snapshot["stageStars"].Size(), 2u);
    EXPECT_TRUE(snapshot["success"].AsBool());
}

// The frame parses the profile before it takes the player's lock; a write in between must not be overwritten by it.
TEST_F(ProfileFunctionsTest, AProfileParsedAheadIsTakenOnlyWhileTheStoredTextIsStillTheSame) {
    // The copy parsed here holds gold 10 and is out of date once 20 is written. Loading with it
    // must fall back to the stored text and give 20.
    ChangeProfile([](PlayerProfile& profile) { profile.gold = 10; });
    std::optional<service::ParsedProfile> stale = service::ParseStoredProfile(*store, player);
    ASSERT_TRUE(stale);
    ChangeProfile([](PlayerProfile& profile) { profile.gold = 20; });
    std::optional<service::ParsedProfile> fresh = service::ParseStoredProfile(*store, player);
    ASSERT_TRUE(fresh);
    // The 77 gems are never saved, so finding them in the loaded profile proves that the parsed
    // copy itself was taken and the text not parsed a second time.
    fresh->profile.gems = 77;  // marks the copy parsed ahead

    auto tx = store->BeginForPlayer(player);
    service::ProfileRecord stored;
    EXPECT_EQ(service::LoadProfileOrNew(*tx, player, now, stored, std::move(stale)).gold, 20);
    const PlayerProfile taken = service::LoadProfileOrNew(*tx, player, now, stored, std::move(fresh));
    EXPECT_EQ(std::tuple(taken.gold, taken.gems), std::tuple(20, 77));
    EXPECT_FALSE(service::ParseStoredProfile(*store, "nobody"));
}

TEST(ProfileCache, CopiesAProfileOnlyForTheTextItWasKeptWithAndOnlyItsStoredFields) {
    // With room for two, keeping a third profile pushes one out. The last check asks that exactly
    // one of p and q is left, without fixing which.
    service::ProfileCache cache(2);
    PlayerProfile profile;
    profile.gold = 5;
    profile.trustedServerUtcMs = 99;  // never stored
    const std::string text = ToJsonText(profile);
    cache.Keep("p", text, profile);
    const std::optional<PlayerProfile> copy = cache.Find("p", text);
    ASSERT_TRUE(copy);
    // The copy must match what parsing the text would give, so a field that is not stored comes
    // back as 0 and not as the 99 it was kept with.
    EXPECT_EQ(std::tuple(copy->gold, copy->trustedServerUtcMs), std::tuple(5, 0));
    // One added space is enough to miss: the text is compared as it stands, not by what it means
    // as JSON.
    EXPECT_FALSE(cache.Find("p", text + " "));
    EXPECT_FALSE(cache.Find("q", text));
    cache.Keep("q", text, profile);
    cache.Keep("r", text, profile);
    EXPECT_TRUE(cache.Find("r", text));
    EXPECT_EQ(cache.Find("p", text).has_value() + cache.Find("q", text).has_value(), 1);
}

// What another service (or anything but this one) wrote is what the next call sees, whatever this one kept.
TEST_F(ProfileFunctionsTest, AProfileWrittenElsewhereIsReadAfreshByTheNextCall) {
    EXPECT_EQ(Call("GetTrustedProfile")["gold"].AsInt64(), Profile().gold);
    ChangeProfile([](PlayerProfile& profile) { profile.gold = 4321; });
    EXPECT_EQ(Call("GetTrustedProfile")["gold"].AsInt64(), 4321);
    ChangeProfile([](PlayerProfile& profile) { profile.gold = 4322; });
    // A refused call sits between the write and the next read. It must neither bring back the 4321
    // read before nor hide the 4322 written since.
    EXPECT_EQ(
        Call("BeginBattle", Json::Object({{"stageId", "1-1"}, {"heroInstanceIds", Json::Array({"x"})}}))["errorCode"]
            .AsString(),
        "invalid_team");
    EXPECT_EQ(Call("GetTrustedProfile")["gold"].AsInt64(), 4322);
}

TEST_F(ProfileFunctionsTest, ANewPlayerStartsAtLevelOneWithFullEnergyAndTheServerOwnsItsGear) {
    const auto snapshot = FromJson<TrustedProfileSnapshot>(Call("GetTrustedProfile"));
    ASSERT_TRUE(snapshot && snapshot->success);
    EXPECT_EQ(snapshot->playerLevel, 1);
    EXPECT_EQ(snapshot->energy, snapshot->maxEnergy);
    EXPECT_EQ(snapshot->xpCurveVersion, PlayerLevelData::CurrentCurveVersion);
    EXPECT_GT(snapshot->gearDataVersion, 2);
    EXPECT_TRUE(snapshot->ownedHeroes.empty());
}

TEST_F(ProfileFunctionsTest, DeletingTheAccountRemovesItAndAnswersAReceipt) {
    ChangeProfile([](PlayerProfile& profile) { profile.gold = 10; });
    const Json answer = Call("DeleteMyAccount", Json::Object({{"tenjinAnalyticsInstallationId", ""}}));
    EXPECT_TRUE(answer["success"].AsBool());
    EXPECT_TRUE(answer["jobReceiptId"].AsString().starts_with("deletion-"));
    // Both lookups go to the store itself, so the deletion is proved by what is left there and not
    // by the answer's word.
    EXPECT_FALSE(store->BeginRead()->FindAccount(player));
    EXPECT_FALSE(store->BeginRead()->LoadProfile(player));
}

TEST_F(ProfileFunctionsTest, EconomyRecoveryFindsNothingPending) {
    // With nothing pending, a single pass is already the last one: it succeeds, is terminal and
    // asks for no further pass.
    const Json pass = Call("RecoverPendingEconomy", Json::Object({{"schemaVersion", 1}}));
    EXPECT_TRUE(pass["success"].AsBool());
    EXPECT_TRUE(pass["terminal"].AsBool());
    EXPECT_FALSE(pass["morePending"].AsBool());
}

}  // namespace
}  // namespace qv::test
