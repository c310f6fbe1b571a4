/*
 * Checks how hero, skill, leader, gear, relic and item definitions turn into numbers, text and
 * lookups. Definitions are built in place or registered through DataAssets::Provide and
 * InstallHeroes, and the static databases are then asked for them, so much of the state is shared
 * by the process and not owned by a test. Tests that need an exact set of assets call
 * DataAssets::HideFiles before they provide their own, since the databases would otherwise see
 * more. Pointers are compared where identity matters, and values where a formula or sentence does.
 */
#include <gmock/gmock.h>

#include <set>
#include "base/data_assets.h"
#include "core/definitions/gear_database.h"
#include "core/definitions/hero_collection.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/hero_faction_utility.h"
#include "core/definitions/item_database.h"
#include "core/definitions/relic_database.h"
#include "core/definitions/template_resolver.h"
#include "support/builders.h"
#include "support/test_log.h"

namespace qv::test {
namespace {

using Effect = StatusEffectType;

TEST(HeroData, StatsGrowWithLevelAndStars) {
    const HeroData hero;
    EXPECT_EQ(hero.GetHP(1, 0), 1000);
    EXPECT_EQ(hero.GetHP(10, 3), 2395);
    EXPECT_EQ(hero.GetAttack(50, 6), 1688);
    EXPECT_EQ(hero.GetSpeed(100, 2), 118);
    EXPECT_EQ(hero.GetSpeed(1, 6), 229);
    EXPECT_EQ(hero.GetPower(1), 1900);
}

// An entry in the skills array may be a path or an inline object. The path must lead to the very
// object that was provided, hence the pointer comparison, while the inline object becomes a skill
// of its own.
TEST(HeroData, ReadsFromDataWithItsSkills) {
    const SkillData* shared = DataAssets::Provide("Skills/Shot", SkillData{.skillName = "Shot"});
    const auto hero = FromJsonText<HeroData>(R"({"faction":"WoodElf","skills":["Skills/Shot",{"cooldownTurns":3}]})");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->skills.at(0), shared);
    EXPECT_EQ(hero->skills.at(1)->cooldownTurns, 3);
    EXPECT_EQ(hero->GetFactionDisplayName(), "ELVES");
}

TEST(HeroFactionUtility, UnknownFactionIsOtherAndSortsLast) {
    // The cast makes a value that stands for an unknown faction, as newer data might hold. It must
    // land in a group that still has a name and a sort rank.
    const HeroFactionGroup group = HeroFactionUtility::GetGroup(static_cast<Faction>(9));
    EXPECT_EQ(HeroFactionUtility::GetDisplayName(group), "OTHER");
    EXPECT_EQ(HeroFactionUtility::SortRank(group), 99);
}

// Level 5 multiplies amounts by 1.5, so 150% becomes 225% and 30% becomes 45%, and it cuts a
// cooldown of 3 to 2. Level 2 multiplies by 1.1, so a heal of 0.2 reads 22%. The remaining rows
// cover limits: 20 hits are told as 8, a duration of 1 takes the singular "turn", a cooldown of 2
// stays 2 at level 5, and AttackUp aimed at the target adds no sentence.
TEST(SkillData, RulesTextFollowsTheSkillAndItsLevel) {
    const SkillData sunder{.damageMultiplier = 1.5f, .cooldownTurns = 3, .targetEffect = Effect::DefenseDown};
    const struct {
        SkillData skill;
        int level;
        const char* text;
    } cases[] = {
        {sunder, 1,
         "Deal 150% ATK damage to single enemy. Reduce target Defense by 30% for 2 turns.  Cooldown: 3 turns."},
        {sunder, 5,
         "Deal 225% ATK damage to single enemy. Reduce target Defense by 45% for 2 turns.  Cooldown: 2 turns."},
        {{.targetType = TargetType::AllEnemies,
          .hitCount = 20,
          .targetEffect = Effect::Stun,
          .targetEffectDuration = 1},
         1,
         "Deal 100% ATK damage to all enemies across 8 hits. Stun all enemies for 1 turn."},
        {{.targetType = TargetType::SingleAlly,
          .damageMultiplier = 0,
          .healMultiplier = 0.2f,
          .selfOrAllyEffect = Effect::Shield},
         2,
         "Heal one ally for 22% of max HP. Shield one ally for 44% of max HP for 2 turns."},
        {{.damageMultiplier = 0, .cooldownTurns = 2, .targetEffect = Effect::AttackUp}, 5, "Cooldown: 2 turns."},
    };
    for (const auto& [skill, level, text] : cases) EXPECT_EQ(skill.BuildMechanicalDescription(level, true), text);
}

// Flavour needs 15 characters, counted after trimming, to stand beside the rules. The padded text
// is 16 long but 14 once trimmed, so it is dropped. With no rules to show, the second argument
// decides between the short flavour and the skill's name.
TEST(SkillData, ShortFlavourShowsOnlyWhenThereAreNoRules) {
    const std::string rules = "Deal 100% ATK damage to single enemy.";
    EXPECT_EQ(SkillData{.description = " Fourteen chars "}.GetDisplayDescription(), rules);
    EXPECT_EQ(SkillData{.description = "Fifteen letters"}.GetDisplayDescription(), "Fifteen letters\n\n" + rules);
    const SkillData passive{.skillName = "Poise", .description = "Calm", .damageMultiplier = 0};
    EXPECT_EQ(passive.GetDisplayDescription(1, true), "Calm");
    EXPECT_EQ(passive.GetDisplayDescription(1, false), "Poise");
}

TEST(LeaderAbility, ReachesAndNamesItsTargets) {
    const HeroData elf = MakeHero("Elf", Rarity::Rare, Faction::HighElf);
    const HeroData human = MakeHero("Human");
    const LeaderAbility ability{.hpBonusPct = 0.1f,
                                .attackBonusPct = 0.05f,
                                .target = LeaderAbilityTarget::FactionGroup,
                                .targetFaction = HeroFactionGroup::Elves};
    EXPECT_EQ(ability.GetDisplayDescription(), "Other Elf allies gain +10% HP, +5% ATK while this hero leads.");
    EXPECT_TRUE(ability.AppliesTo(&elf));
    EXPECT_FALSE(ability.AppliesTo(&human));
    EXPECT_FALSE(ability.AppliesTo(nullptr));
    // A default ability accepts even a null hero, while one aimed at a faction group must refuse
    // null because it has no faction to compare.
    EXPECT_TRUE(LeaderAbility{}.AppliesTo(nullptr));
    EXPECT_EQ(LeaderAbility{}.GetDisplayDescription(), "No bonus configured.");
}

// Two heroes share the name Ruvo, and the id finds the later one. Sera is the sole Epic hero,
// which makes that placeholder's answer certain. A rarity that none of the three was given falls
// back to the first hero, but the rarity's spelling is case-sensitive, so "epic" finds nothing.
TEST(HeroDatabase, ResolvesIdsAndServerPlaceholders) {
    const auto heroes = InstallHeroes({MakeHero("Ruvo"), MakeHero("Sera", Rarity::Epic), MakeHero("Ruvo")});
    EXPECT_EQ(HeroDatabase::GetById("Ruvo_01"), heroes[2]);
    EXPECT_EQ(HeroDatabase::Resolve("placeholder_Epic"), heroes[1]);
    EXPECT_EQ(HeroDatabase::Resolve("placeholder_2"), heroes[1]);
    EXPECT_EQ(HeroDatabase::Resolve("placeholder_Uncommon"), heroes[0]);
    EXPECT_EQ(HeroDatabase::Resolve("placeholder_epic"), nullptr);
    EXPECT_EQ(HeroDatabase::GetRandomByFaction(HeroFactionGroup::Dwarves), nullptr);
}

TEST(HeroDatabase, IsEmptyWithoutItsAsset) {
    DataAssets::HideFiles();
    EXPECT_FALSE(HeroDatabase::EnsureLoaded());
    EXPECT_EQ(HeroDatabase::GetRandomByRarity(Rarity::Rare), nullptr);
}

// A second copy adds no entry; its experience lifts the first from level 1 to 3 with 200 left
// over. For the veteran, 50,000 - 38,100 = 11,900 pays for the step from 119 to 120, and the
// remainder is kept although the level stops there.
TEST(HeroCollection, DuplicateBecomesExperienceUpToTheLevelCap) {
    const HeroData hero = MakeHero("Ruvo");
    HeroCollection collection;
    collection.AddHero(hero);
    collection.AddHero(hero);
    ASSERT_EQ(collection.GetHeroesByRarity(Rarity::Rare).size(), 1u);
    EXPECT_EQ(collection.ownedHeroes[0].level, 3);
    EXPECT_EQ(collection.ownedHeroes[0].currentXP, 200);

    OwnedHero veteran{&hero, 119};
    veteran.AddXP(50'000);
    EXPECT_EQ(veteran.level, 120);
    EXPECT_EQ(veteran.currentXP, 38'100);
}

TEST(GearDatabase, RollsOrdinaryGearWithinItsRange) {
    DataAssets::HideFiles();
    DataAssets::Provide("Gear/Sword", GearTemplate{.name = "Sword"});
    DataAssets::Provide("Gear/Idol", GearTemplate{.name = "Idol", .slot = GearSlot::Artifact, .bossArtifact = true});
    DataAssets::Provide(
        "Gear/Cap",
        GearTemplate{.name = "Cap", .slot = GearSlot::Helmet, .gearName = "Felt Cap", .primaryStatMax = 12});

    std::set<int> rolls;
    // Sixty even draws from three values miss one of them about once in ten billion runs, so the
    // exact set can be demanded. Both ends, 10 and 12, must turn up, and neither the boss artifact
    // nor the Sword may be drawn.
    for (int i = 0; i < 60; ++i) {
        const OwnedGearData piece = GearDatabase::GetRandomTemplateForRarity(Rarity::Common)->CreateRandomInstance();
        ASSERT_EQ(piece.templateName, "Cap");
        ASSERT_EQ(piece.secondaryValue, 0);
        rolls.insert(piece.primaryValue);
    }
    EXPECT_THAT(rolls, testing::ElementsAre(10, 11, 12));
    EXPECT_EQ(GearDatabase::GetRandomTemplateForRarity(Rarity::Epic), nullptr);
    EXPECT_EQ(TemplateResolver::Resolve("Cap").displayName, "Felt Cap");
    // An unknown name comes back as its own display name, so callers have something to show.
    EXPECT_EQ(TemplateResolver::Resolve("Lost").displayName, "Lost");
}

// The second relic loses the lookup by hero but stays reachable by its name, and the clash is
// logged. A comes first both by path and by order of registration, so this test does not tell
// which of the two decides.
TEST(RelicDatabase, FirstRelicOfAHeroWins) {
    DataAssets::HideFiles();
    const auto* first = DataAssets::Provide("Relics/A", RelicTemplate{.name = "A", .ownerHeroId = "Ruvo_01"});
    const auto* second = DataAssets::Provide("Relics/B", RelicTemplate{.name = "B", .ownerHeroId = "Ruvo_01"});
    EXPECT_EQ(RelicDatabase::GetForHero("Ruvo_01"), first);
    EXPECT_EQ(RelicDatabase::GetByName("B"), second);
    EXPECT_TRUE(WasLogged("Duplicate relic for hero 'Ruvo_01': B"));
}

TEST(ItemDatabase, FindsByKeyLegacyNameAndDisplayName) {
    DataAssets::HideFiles();
    const auto* tome = DataAssets::Provide("Items/A", ItemData{.type = ItemCategory::SkillTomeRare});
    const auto* wooden =
        DataAssets::Provide("Items/B", ItemData{.type = ItemCategory::Chest, .itemName = "Wooden Chest"});
    const auto* silver =
        DataAssets::Provide("Items/C", ItemData{.type = ItemCategory::Chest, .itemName = "Silver Chest"});
    // The tome has no itemName, so it is found through its category's legacy name. "Chest" fits
    // both chests by category and gives the first. GetByName ignores the leading space that makes
    // GetByItemName fail.
    EXPECT_EQ(ItemDatabase::GetByName("Rare Tome"), tome);
    EXPECT_EQ(ItemDatabase::GetByName("Chest"), wooden);
    EXPECT_EQ(ItemDatabase::GetByName(" Silver Chest"), silver);
    EXPECT_EQ(ItemDatabase::GetByItemName(" Silver Chest"), nullptr);
    EXPECT_EQ(ItemDatabase::GetByName(""), nullptr);
}

}  // namespace
}  // namespace qv::test
