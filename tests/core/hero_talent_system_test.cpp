/*
 * Checks the buying, refusing, storing and scoring of faction talents against a profile held in
 * memory. The fixture signs in with an offline backend, which lets talents work without a server's
 * grant; one test goes online to show the difference. Ranks are either bought with TrySpendLocal,
 * which takes tokens, or written with SetRank, which skips both payment and prerequisites and so
 * reaches a wanted state directly.
 */
#include <gmock/gmock.h>

#include "core/heroes/faction_feature_gate.h"
#include "core/heroes/hero_talent_system.h"
#include "support/builders.h"
#include "support/scripted_backend.h"
#include "support/test_account.h"

namespace qv::test {
namespace {

using Talents = HeroTalentSystem;
using enum HeroTalentTree;

class HeroTalents : public testing::Test {
protected:
    void SetUp() override {
        backend->offline = true;
        SignIn(backend, profile);
    }

    // An empty string means that the upgrade is allowed.
    std::string Refusal(int nodeIndex) const { return Talents::CanUpgrade(*profile, elf, Offense, nodeIndex).reason; }

    const HeroData elf = MakeHero("Elf", Rarity::Rare, Faction::WoodElf);
    const HeroData orc = MakeHero("Orc", Rarity::Rare, Faction::Orc);
    std::shared_ptr<ScriptedBackend> backend = std::make_shared<ScriptedBackend>();
    // Declared after the two heroes because members are initialised in order of declaration, and
    // this one reads their names.
    std::shared_ptr<PlayerProfile> profile = MakeProfile({elf.name, orc.name});
};

// The 45 tokens of each kind are the exact price of all nodes, so the empty inventory proves the
// total cost. Definitions must list a node after the one it depends on, or a purchase here would
// be refused.
TEST_F(HeroTalents, EveryNodeCanBeBoughtToTheTop) {
    profile->AddItem(Talents::ElvesTokenKey, 45);
    profile->AddItem(Talents::ElvesExaltedTokenKey, 45);
    for (const HeroTalentNodeDefinition& node : Talents::Definitions()) {
        for (int rank = 1; rank <= Talents::MaxRank; ++rank) {
            ASSERT_EQ(Talents::TrySpendLocal(*profile, elf, node.tree, node.nodeIndex).reason, "") << node.Key();
        }
    }
    EXPECT_TRUE(profile->inventory.empty());
    EXPECT_EQ(Refusal(5), "Talent is at maximum rank.");
    const auto [hp, attack, defense, speed] = Talents::GetStatBonusesBasisPoints(*profile, elf.name);
    EXPECT_EQ(std::tuple(hp, attack, defense, speed), std::tuple(2875, 2000, 2000, 2250));
}

TEST_F(HeroTalents, RefusalNamesWhatIsMissing) {
    EXPECT_EQ(Talents::CanUpgrade(*profile, MakeHero("Stranger"), Offense, 0).reason, "Hero is not unlocked.");
    EXPECT_EQ(Talents::CanUpgrade(*profile, orc, Offense, 0).reason, "This hero has no faction campaign yet.");
    EXPECT_EQ(Refusal(6), "Talent is unavailable.");

    profile->AddItem(Talents::ElvesTokenKey, 9);
    // Node 1 opens at rank 3 of node 0, so 2 is one short. Node 2 asks for the full rank of node
    // 1, where 4 is one short of 5. Node 3 wants the exalted token, which the nine ordinary ones
    // cannot replace.
    Talents::SetRank(*profile, elf.name, Offense, 0, 2);
    EXPECT_EQ(Refusal(1), "Reach rank 3 in the previous talent first.");
    Talents::SetRank(*profile, elf.name, Offense, 0, 3);
    EXPECT_EQ(Refusal(1), "");
    Talents::SetRank(*profile, elf.name, Offense, 1, 4);
    EXPECT_EQ(Refusal(2), "Max the previous talent first.");
    Talents::SetRank(*profile, elf.name, Offense, 2, 5);
    EXPECT_EQ(Refusal(3), "Not enough Exalted Dawn Seed.");
}

// A stored rank is kept but counts for nothing until factionCampaignEnabled is set; then one rank
// of this node gives 100 basis points, or 1% health.
TEST_F(HeroTalents, OnlineTheyWaitForTheServersGrant) {
    backend->offline = false;
    Talents::SetRank(*profile, elf.name, Defense, 0, 1);
    EXPECT_EQ(Refusal(0), "Faction talents are unavailable right now.");
    EXPECT_EQ(Talents::GetStatBonusesBasisPoints(*profile, elf.name).hp, 0);
    profile->factionCampaignEnabled = true;
    EXPECT_EQ(Talents::GetStatBonusesBasisPoints(*profile, elf.name).hp, 100);
}

// Tree names match without regard to case, and reading takes the higher of two duplicates, 4 over
// 2. Writing replaces both with a single lower-case entry and clamps 9 to 5. Writing 0 removes the
// entry.
TEST_F(HeroTalents, DuplicateEntriesCollapseOnWriting) {
    profile->heroTalentLevels = {{"A", "Defense", 0, 4}, {"A", "defense", 0, 2}};
    EXPECT_EQ(Talents::GetRank(*profile, "A", Defense, 0), 4);
    Talents::SetRank(*profile, "A", Defense, 0, 9);
    EXPECT_EQ(ToJsonText(profile->heroTalentLevels),
              R"([{"heroId":"A","talentTree":"defense","talentNode":0,"talentRank":5}])");
    Talents::SetRank(*profile, "A", Defense, 0, 0);
    EXPECT_TRUE(profile->heroTalentLevels.empty());
}

}  // namespace
}  // namespace qv::test
