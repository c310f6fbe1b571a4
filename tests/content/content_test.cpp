// The shipped game data: every file reads strictly, and whatever it names exists.
#include <set>

#include "base/asset_files.h"
#include "base/collections.h"
#include "base/data_assets.h"
#include "battle/rules/campaign_enemy_scaling.h"
#include "battle/rules/stage_data.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/definitions/gear_database.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/item_database.h"
#include "core/definitions/relic_database.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/heroes/hero_talent_system.h"
#include "core/loot/chest_loot_roller.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "economy/rules/player_level_data.h"
#include "engine/assets/assets.h"
#include "engine/rig/rig.h"
#include "events/boss/boss_database.h"
#include "events/boss/rules/boss_definition.h"
#include "raid/raid_boss_definition.h"
#include "tutorial/story/hero_backstory.h"

namespace qv {
namespace {

// A file that does not read logs its name and the faulty field, which fails the test.
template <class T>
bool Reads(const std::string& key) {
    // Only success matters here, so the loaded object is reduced to a null check.
    return DataAssets::Load<T>(key) != nullptr;
}

// Pairs a data folder with the type its files must parse as. The plain function pointer hides that
// type, so that instantiations of Reads for different types fit in one table.
struct Folder {
    const char* name;
    bool (*reads)(const std::string& key);
};

// The sweep below visits just these folders, so a new data folder needs a row here before its
// files are checked. Folders may share a type, as the three chapter folders do.
constexpr Folder kFolders[] = {
    {"Heroes", Reads<HeroData>},
    {"Relics", Reads<RelicTemplate>},
    {"Gear", Reads<GearTemplate>},
    {"Items", Reads<ItemData>},
    {"EnemySkills", Reads<SkillData>},
    {"Enemies", Reads<EnemyDefinition>},
    {"Chapters", Reads<ChapterData>},
    {"FactionChapters", Reads<ChapterData>},
    {"Lairs", Reads<ChapterData>},
    {"Bosses", Reads<BossDefinition>},
    {"Raid", Reads<RaidBossDefinition>},
    {"PlayerLevel", Reads<PlayerLevelData>},
    {"Balance", Reads<CampaignEnemyScaling>},
    {"Story/Backstories", Reads<HeroBackstory>},
};

// Fields that hold the name of something, by what it must be the name of.
struct Reference {
    // The word used in the fault message, as in "no rig 'Nobody'".
    const char* kind;
    // JSON member names, matched at any depth and in whichever file they occur. A new field that
    // holds a name goes unchecked until it is added to one of these sets, and reusing a listed
    // field name for free text would report that text as broken.
    std::set<std::string_view> fields;
    // A plain function pointer, so the lambdas in the table below cannot capture anything.
    bool (*exists)(const std::string& name);
};

const Reference kReferences[] = {
    {"picture",
     {"portrait", "icon", "cardArt", "cardImage", "commandCenterPedestal", "battleBackground",
      "battleBackgroundOverride", "parallaxLayers", "parallaxLayersOverride", "battleParallaxLayers"},
     [](const std::string& key) { return Assets::Has(key); }},
    {"rig", {"battlePrefab"}, [](const std::string& name) { return Rig::Load(name).has_value(); }},
    {"hero",
     {"heroId", "ownerHeroId", "bonusHeroShardName", "featuredHeroId", "hardKillBonusFeaturedHeroId"},
     [](const std::string& id) { return HeroDatabase::GetById(id) != nullptr; }},
    {"item",
     {"itemKey", "chestRewardItemKey", "category", "dropCategoryOverride"},
     [](const std::string& key) { return ItemDatabase::GetByName(key) != nullptr; }},
};

// Walks the tree depth first and appends to faults, so one call reports each broken name instead
// of stopping at the first. The path grows with each level for the message, while field holds the
// nearest enclosing object key and decides which references apply.
void FindBrokenNames(const Json& json, const std::string& path, std::string_view field,
                     std::vector<std::string>& faults) {
    if (json.IsObject()) {
        // The key serves twice: appended to the path and passed as the field. The view in field
        // stays valid because the key outlives the recursive call.
        for (const auto& [key, value] : json.Members()) FindBrokenNames(value, path + "." + key, key, faults);
    } else if (json.IsArray()) {
        int index = 0;
        // Elements extend the path with their index but keep the array's own field. That is how
        // each string inside "parallaxLayers" is still checked as a picture, and how an icon in
        // the first skill gets the path ".skills.0.icon".
        for (const Json& item : json.Items()) FindBrokenNames(item, fmt::format("{}.{}", path, index++), field, faults);
    } else if (json.IsString()) {
        for (const Reference& reference : kReferences) {
            // Skips a reference that does not cover this field, or whose name was found. Numbers,
            // booleans and nulls never get this far.
            if (!reference.fields.contains(field) || reference.exists(json.AsString())) continue;
            faults.push_back(fmt::format("{}: no {} '{}'", path, reference.kind, json.AsString()));
        }
    }
}

// Expects text that parses, since the result is unwrapped at once. The space after the file name
// separates it from the dotted path, giving "Boss.json .battlePrefab". The root has no field name,
// so a bare string at the top matches no reference.
std::vector<std::string> BrokenNames(const std::string& file, const std::string& text) {
    std::vector<std::string> faults;
    FindBrokenNames(Json::Parse(text).value(), file + " ", "", faults);
    return faults;
}

// The ASSERT lines leave this function only, not the test that called it. A caller that goes on to
// use the chapter must check for a fatal failure itself.
void ExpectTenPlayableStages(const ChapterData* chapter, int number) {
    SCOPED_TRACE(fmt::format("chapter {}", number));
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter->chapterNumber, number);
    // Must hold before the loop, which dereferences the result of StageAt for each number from 1
    // to 10.
    ASSERT_EQ(Count(chapter->stages), 10);
    for (int stageNumber = 1; stageNumber <= 10; ++stageNumber) {
        const StageData& stage = *chapter->StageAt(stageNumber);
        EXPECT_EQ(stage.stageNumber, stageNumber) << stage.name;
        EXPECT_GT(stage.GetWaveCount(), 0) << stage.name;
        // A boss gets its scripted abilities only where the balance stage is the tenth.
        EXPECT_EQ(stage.HasBossEncounter(), stage.BalanceStageNumber() == 10) << stage.name;
        for (int wave = 0; wave < stage.GetWaveCount(); ++wave) {
            // Waves are counted from 0, unlike stages, which are counted from 1. An empty wave
            // fails, and so does one with five enemies.
            EXPECT_THAT(Count(stage.GetWaveEnemies(wave)), testing::AllOf(testing::Ge(1), testing::Le(4)))
                << stage.name;
        }
    }
}

// Checks each file twice. The typed strict load catches wrong or unknown fields, then the raw text
// is parsed again as plain JSON, because the search for names goes by field name and knows nothing
// of the types.
TEST(ContentTest, EveryFileReadsAndNamesOnlyWhatExists) {
    for (const Folder& folder : kFolders) {
        const std::vector<std::string> keys = DataAssets::KeysIn(folder.name);
        // Without this, a renamed or emptied folder would pass, since the inner loop would have
        // nothing to check.
        EXPECT_FALSE(keys.empty()) << folder.name;
        for (const std::string& key : keys) {
            // Keys already contain the folder but neither the "data/" root nor the extension.
            const std::string file = "data/" + key + ".json";
            // An unreadable file ends the test here, before its text is parsed and unwrapped
            // below. Broken names do not end it, so one run can list them for many files.
            ASSERT_TRUE(folder.reads(key)) << file;
            EXPECT_THAT(BrokenNames(file, AssetFiles::Read(file).value()), testing::IsEmpty());
        }
    }
}

// Tests the checks themselves: the sweep above would also pass if FindBrokenNames never found
// anything. "Boss.json" is just a label here and is not opened.
TEST(ContentTest, AFaultIsReportedWithItsField) {
    EXPECT_THAT(BrokenNames("Boss.json", R"({"battlePrefab": "Nobody", "skills": [{"icon": "icon/skill/none"}]})"),
                testing::ElementsAre("Boss.json .battlePrefab: no rig 'Nobody'",
                                     "Boss.json .skills.0.icon: no picture 'icon/skill/none'"));

    // Two ways for a wave's enemy to be wrong: a reference to a file that does not exist, and an
    // inline object with a misspelt field. In both cases the error has to start at the wave's own
    // field, "enemies".
    for (const char* enemy : {R"("Enemies/Nobody")", R"({"helth": 5})"}) {
        std::string error;
        // Doubled braces are literal ones in the format string, so the first case becomes
        // {"enemies": ["Enemies/Nobody"]}. That is valid JSON, which leaves the strict read below
        // as the step that must refuse it.
        const Json wave = Json::Parse(fmt::format(R"({{"enemies": [{}]}})", enemy)).value();
        EXPECT_FALSE(FromJson<EnemyWave>(wave, &error, Strictness::Strict));
        EXPECT_THAT(error, testing::StartsWith("enemies"));
    }
}

TEST(ContentTest, EveryHeroIsListedWithAFullKit) {
    // The loop runs over the database's list, so a hero file missing from that list would go
    // unnoticed without comparing the two counts.
    EXPECT_EQ(HeroDatabase::AllHeroes().size(), DataAssets::KeysIn("Heroes").size());
    for (const HeroData* hero : HeroDatabase::AllHeroes()) {
        SCOPED_TRACE(hero->name);
        // The skill bar and the arena's snapshots have exactly three places.
        ASSERT_EQ(Count(hero->skills), 3);
        EXPECT_EQ(hero->skills[0]->skillType, SkillType::BasicAttack);
        EXPECT_EQ(hero->skills[0]->cooldownTurns, 0);
        // Automatic play casts the last ready skill, so one without a cooldown would hide those before it.
        EXPECT_GT(hero->skills[1]->cooldownTurns, 1);
        EXPECT_GT(hero->skills[2]->cooldownTurns, 1);
        EXPECT_TRUE(hero->leaderAbility.HasAnyBonus());
        EXPECT_TRUE(HeroBackstory::LoadFor(hero->heroName));

        // A new profile for each hero keeps gear granted to earlier heroes from affecting the
        // count.
        PlayerProfile profile;
        EXPECT_EQ(StarterGearGranter::GrantStarterGearAndRelic(profile, hero->name), 6);
        // Looking a relic up by hero and by asset name must give the same result, which ties the
        // name of a relic to "Relic_" plus the hero's name.
        EXPECT_EQ(RelicDatabase::GetForHero(hero->name), RelicDatabase::GetByName("Relic_" + hero->name));
    }
}

// Covers names that are handed out by code. The sweep over the data files cannot see these, so
// they are looked up one by one.
TEST(ContentTest, WhatTheRulesHandOutExists) {
    for (const auto& talent : HeroTalentSystem::Definitions()) EXPECT_TRUE(Assets::Has(talent.iconPath)) << talent.name;
    for (int chapter = 1; chapter <= 24; ++chapter) {
        // The shard tables hold display names, so the lookup goes by display name and not by id.
        for (const auto& drop : HeroShardEconomy::GetStageDistribution(chapter)) {
            EXPECT_TRUE(HeroDatabase::GetByDisplayName(drop.heroName)) << drop.heroName;
        }
    }
    for (const char* chest : {"Wooden Chest", "Silver Chest", "Golden Chest", "Epic Chest"}) {
        EXPECT_TRUE(ItemDatabase::GetByItemName(chest)) << chest;
        for (const auto& loot : ChestLootRoller::GetLootTable(chest)) {
            // Gold and hero shards are not looked up as items, so they are passed over before the
            // item lookup.
            if (loot.IsGold() || ChestLootRoller::IsHeroShardKey(loot.key)) continue;
            EXPECT_TRUE(ItemDatabase::GetByName(loot.key)) << loot.key;
        }
    }
    // Builds eight names from two prefixes and four stats, such as
    // "Artifact_SunkenSun_CritChance". The suffix must also be the text form of the artifact's
    // primary stat, so renaming a stat breaks the match.
    for (const std::string prefix : {"Artifact_", "Artifact_SunkenSun_"}) {
        for (const char* stat : {"CritChance", "LifeSteal", "Defense", "HP"}) {
            const GearTemplate* artifact = GearDatabase::GetTemplateByName(prefix + stat);
            ASSERT_TRUE(artifact) << prefix << stat;
            EXPECT_TRUE(artifact->bossArtifact);
            EXPECT_EQ(ToString(artifact->primaryStat), stat);
        }
    }
    // Pins one shard rarity to each of these bosses, rising from Uncommon to Legendary.
    for (const auto& [id, shard] : {std::pair{"IceGolem", ItemCategory::RelicShardUncommon},
                                    {"TempestWyvern", ItemCategory::RelicShardRare},
                                    {"Demon02", ItemCategory::RelicShardEpic},
                                    {"RedDragon", ItemCategory::RelicShardLegendary}}) {
        const BossDefinition* boss = BossDatabase::GetById(id);
        ASSERT_TRUE(boss) << id;
        EXPECT_EQ(boss->GetRelicShardCategory(), shard) << id;
        EXPECT_EQ(boss->TotalStages(), BossDefinition::ExtendedStageCount) << id;
    }
}

// Covers story chapters 1 to 9, dungeon chapters 10 and 11, and faction chapters 21 to 28. The
// numbers between 11 and 21 are not visited.
TEST(ContentTest, EveryChapterHasTenPlayableStages) {
    for (int number = 1; number <= 9; ++number) ExpectTenPlayableStages(ChapterData::LoadStory(number), number);
    for (const auto& [key, number] :
         {std::pair{"Chapters/Chapter_Dungeon_Test", 10}, {"Chapters/Chapter_Dungeon_SunkenSun", 11}}) {
        ExpectTenPlayableStages(ChapterData::Load(key), number);
        EXPECT_TRUE(DungeonWeeklyRotation::IsDungeonChapter(ChapterData::Load(key))) << key;
    }
    for (int number = 21; number <= 28; ++number) {
        const ChapterData* chapter = ChapterData::Load(FactionCampaignProgression::ChapterAssetPath(number));
        // Stops the test if the helper hit a fatal failure, for instance on a chapter that did not
        // load. The lines below dereference the same pointer.
        ASSERT_NO_FATAL_FAILURE(ExpectTenPlayableStages(chapter, number));
        EXPECT_TRUE(chapter->restrictToFaction) << number;
        EXPECT_EQ(chapter->requiredFaction, FactionCampaignProgression::TryGetRequiredFaction(number)) << number;
    }
}

// For chapters 25 to 28 the rules resolve each stage to another encounter stage. The waves written
// in the chapter's own file have to match the ones that are resolved, so changing the source stage
// means changing the copy too.
TEST(ContentTest, AnAscendantStageListsTheWavesThatItBorrows) {
    for (int number = 25; number <= 28; ++number) {
        for (const StageData* stage : ChapterData::Load(FactionCampaignProgression::ChapterAssetPath(number))->stages) {
            const StageData* fought =
                FactionCampaignProgression::ResolveAscendantEncounterStage(number, stage->stageNumber);
            ASSERT_TRUE(fought) << stage->name;
            // Comparing the JSON text covers whatever the waves serialise without needing an
            // equality operator for them. With EXPECT_TRUE a failure prints the two stage names
            // and not both long texts.
            EXPECT_TRUE(ToJsonText(stage->waves) == ToJsonText(fought->waves))
                << stage->name << " is not " << fought->name;
        }
    }
}

}  // namespace
}  // namespace qv
