// Definitions and the tables made of them, asked for by many threads at once, as the service's threads ask while
// they play fights again: each thread gets the one whole definition, never a half-read one or none.
#include <gmock/gmock.h>

#include <latch>
#include <thread>

#include "battle/rules/stage_data.h"
#include "campaign/rules/chapter_data.h"
#include "core/definitions/gear_database.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/item_database.h"
#include "core/definitions/relic_database.h"
#include "events/boss/boss_database.h"
#include "events/boss/rules/boss_definition.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_boss_definition.h"

namespace qv::test {
namespace {

constexpr int kThreads = 12;

// What each of the threads saw, all of them asking at the same moment.
template <class Ask>
auto AskedTogether(Ask ask) {
    std::vector<decltype(ask())> seen(kThreads);
    std::latch start(kThreads);
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[i] = ask();
        });
    }
    threads.clear();
    return seen;
}

TEST(DefinitionsOnManyThreads, EachThreadGetsTheStageWholeWithItsEnemies) {
    const auto seen = AskedTogether([] {
        const ChapterData* chapter = ChapterData::LoadStory(3);
        const StageData* stage = chapter ? chapter->StageAt(10) : nullptr;
        return std::pair(chapter, stage ? stage->GetWaveEnemies(0).size() : 0);
    });
    ASSERT_NE(seen.front().first, nullptr);
    EXPECT_GT(seen.front().second, 0u);
    EXPECT_THAT(seen, testing::Each(seen.front()));
}

TEST(DefinitionsOnManyThreads, EachThreadGetsTheWholeTables) {
    struct Tables {
        const HeroData* archer = nullptr;
        size_t heroes = 0, elves = 0, bosses = 0, relics = 0, gear = 0;
        const RaidBossDefinition* raid = nullptr;
        const ItemData* chest = nullptr;
        bool operator==(const Tables&) const = default;
    };
    const auto seen = AskedTogether([] {
        return Tables{.archer = HeroDatabase::GetById(kStarterHeroId),
                      .heroes = HeroDatabase::AllHeroes().size(),
                      .elves = HeroDatabase::GetByFaction(HeroFactionGroup::Elves).size(),
                      .bosses = BossDatabase::AllBosses().size(),
                      .relics = RelicDatabase::GetAll().size(),
                      .gear = GearDatabase::GetAllTemplates().size(),
                      .raid = RaidBossDatabase::Default(),
                      .chest = ItemDatabase::GetItem(ItemCategory::Chest)};
    });
    const Tables& first = seen.front();
    ASSERT_NE(first.archer, nullptr);
    ASSERT_NE(first.raid, nullptr);
    ASSERT_NE(first.chest, nullptr);
    EXPECT_GT(first.elves, 0u);
    EXPECT_EQ(first.heroes, HeroDatabase::AllHeroes().size());
    EXPECT_GT(first.bosses * first.relics * first.gear, 0u);
    EXPECT_THAT(seen, testing::Each(first));
}

}  // namespace
}  // namespace qv::test
