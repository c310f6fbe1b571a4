/*
 * Checks the rules that read the signed-in player without being handed a profile. Most tests build
 * a profile, sign it in with a scripted backend and then ask the rules. The first one signs nobody
 * in and expects neutral answers.
 */
#include <gmock/gmock.h>

#include "core/definitions/owned_hero.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/power/power_model.h"
#include "core/power/progression_advisor.h"
#include "core/profile/artifact_gate.h"
#include "support/builders.h"
#include "support/scripted_backend.h"
#include "support/test_account.h"

namespace qv::test {
namespace {

TEST(CurrentPlayer, RulesAnswerNeutrallyBeforeSignIn) {
    EXPECT_EQ(PowerModel::ComputeBestOwnedPartyCP(), 0);
    EXPECT_EQ(HeroShardEconomy::GetPlayerProgressionChapter(), 1);
    EXPECT_FALSE(ProgressionAdvisor::HasWeaponTierGap(8));
    EXPECT_FALSE(ArtifactGate::OwnsAnyArtifact());
}

TEST(CurrentPlayer, BestPartyIsTheStrongestThree) {
    const HeroData* hero = InstallHeroes({MakeHero("A"), MakeHero("B"), MakeHero("C"), MakeHero("D")}).front();
    // "gone" matches no installed hero and must add nothing to either sum. The last entry, D,
    // becomes the veteran.
    const auto profile = MakeProfile({"A_01", "gone", "B_01", "C_01", "D_01"});
    profile->ownedHeroes.back().level = 30;
    SignIn(std::make_shared<ScriptedBackend>(), profile);

    // The heroes are built alike, so the power of A at each level stands for the others. The best
    // three are one veteran and two novices, and the whole roster adds the third novice.
    const int novice = PowerModel::ComputeHeroCP({hero}, nullptr);
    const int veteran = PowerModel::ComputeHeroCP({hero, 30}, nullptr);
    EXPECT_EQ(PowerModel::ComputeBestOwnedPartyCP(), veteran + 2 * novice);
    EXPECT_EQ(PowerModel::ComputeTotalRosterCP(), veteran + 3 * novice);
}

TEST(CurrentPlayer, OnlyStoryStagesCountAsProgress) {
    const auto profile = MakeProfile();
    // Only "1-1" and "3-10" count, so the answer is 3. Faction chapter 21, the hard stage and the
    // entry without a stage number must not raise it.
    profile->clearedStages = {"1-1", "3-10", "21-4", "Hard_5-1", "7"};
    SignIn(std::make_shared<ScriptedBackend>(), profile);
    EXPECT_EQ(HeroShardEconomy::GetPlayerProgressionChapter(), 3);
}

TEST(CurrentPlayer, WeaponGapGoesByRankNotByNumber) {
    const auto profile = MakeProfile();
    profile->ownedGear = {MakeGear("relic", GearSlot::Weapon, GearStatType::Attack, 10, Rarity::Uncommon)};
    SignIn(std::make_shared<ScriptedBackend>(), profile);
    EXPECT_TRUE(ProgressionAdvisor::HasWeaponTierGap(8));
    // Changes the rarity in place without signing in again, so the rules must read this same
    // profile object. The weapon's number stays at 10, which leaves rarity as the sole cause of
    // the new answer.
    profile->ownedGear[0].rarity = Rarity::Legendary;
    EXPECT_FALSE(ProgressionAdvisor::HasWeaponTierGap(8));
}

}  // namespace
}  // namespace qv::test
