#include <gmock/gmock.h>

#include "forge_fixture.h"
#include "gear/forge/artifact_list.h"
#include "gear/forge/forge_texts.h"

namespace qv::Forge {
namespace {

using test::MakeArtifact;
using testing::ElementsAre;

using ForgeRules = test::ForgeFixture;

TEST(ForgeTexts, AmountsShortenOnlyWhenCompact) {
    const std::pair<int64_t, const char*> cases[] = {{999, "999"},      {1234, "1,234"},     {12'500, "12K"},
                                                     {150'400, "150K"}, {1'500'000, "1.5M"}, {-12'500, "-12K"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatReferenceAmount(value, true), text);
    EXPECT_EQ(FormatReferenceAmount(12500, false), "12,500");
    EXPECT_EQ(ShortMaterialName("Legendary Relic Shard"), "RELIC SHARD");
    EXPECT_EQ(ShortMaterialName("Stardust"), "STARDUST");
}

TEST(ForgeTexts, OnlyAPrimaryCritIsExplained) {
    OwnedGearData artifact = MakeArtifact("a", GearStatType::CritChance);
    EXPECT_EQ(ReferenceAccessoryStats(artifact), "+10% CRIT  •  PVE ONLY  •  CRITS DEAL +50% DAMAGE");
    artifact.primaryStat = GearStatType::HP;
    artifact.hasSecondaryStat = true;
    artifact.secondaryStat = GearStatType::CritChance;
    artifact.secondaryValue = 3;
    EXPECT_EQ(ReferenceAccessoryStats(artifact), "+10% HEALTH   +3% CRIT  •  PVE ONLY");
}

TEST_F(ForgeRules, RowsSortByRankOrLevelAndHeroesWithoutARelicComeLast) {
    profile->ownedHeroes.push_back(OwnedHeroData::CreateNew("Divov"));
    profile->ownedHeroes.push_back(OwnedHeroData::CreateNew("Unknown"));
    Relic("Ruvo").level = 3;
    const auto order = [&](SortMode mode) {
        std::vector<std::string> ids;
        for (const HeroRelicRow& row : CollectRelicRows(*profile, mode)) ids.push_back(row.heroId);
        return ids;
    };
    EXPECT_THAT(order(SortMode::All), ElementsAre("Zure", "Corvin", "Ruvo", "Aeryn", "Divov"));
    EXPECT_EQ(order(SortMode::Rarity), order(SortMode::All));
    EXPECT_THAT(order(SortMode::Level), ElementsAre("Ruvo", "Aeryn", "Corvin", "Zure", "Divov"));
}

TEST_F(ForgeRules, ArtifactsListWornThenFreeThenOthers) {
    profile->ownedGear.insert(
        profile->ownedGear.end(),
        {MakeArtifact("taken"), MakeArtifact("legendary", GearStatType::HP, Rarity::Legendary),
         MakeArtifact("defense", GearStatType::Defense), MakeArtifact("hp"),
         MakeArtifact("worn", GearStatType::LifeSteal, Rarity::Common), test::MakeGear("stray", GearSlot::Artifact)});
    profile->EquipGear("Ruvo", "taken");
    profile->EquipGear("Zure", "worn");
    profile->EquipGear("Aeryn", "stray");

    std::vector<std::string> ids;
    for (const OwnedGearData& gear : ListArtifacts(*profile, "Zure")) ids.push_back(gear.instanceId);
    EXPECT_THAT(ids, ElementsAre("worn", "hp", "defense", "legendary", "taken"));
    EXPECT_EQ(GetReferenceAccessory(*profile, "Aeryn"), nullptr);
}

}  // namespace
}  // namespace qv::Forge
