/*
 * Rates each hero by the share of fights won by random squads that contain it. HeroTrials pairs
 * fights with the investment advised for a story stage, and WinRates plays them, reseeding the
 * global generator before each squad is drawn. The heroes all run through the same seeds, and
 * PrintHeroes relies on the rates keeping the order of AllHeroes.
 */
#include "balance/hero_trials.h"

#include "base/collections.h"
#include "base/math.h"
#include "base/random.h"
#include "core/definitions/hero_database.h"

namespace qv::balance {
namespace {

// Squads are under-levelled by a random amount, so that both weak and strong ones meet fights that could go either way.
constexpr float kLowestLevelShare = 0.2f;
constexpr int kSquadSize = 3;

// The hero, in any place, with two others.
Lineup RandomLineupWith(const HeroData& hero) {
    Lineup lineup{hero.name};
    while (Count(lineup) < kSquadSize) {
        const std::string& other = Random::Pick(HeroDatabase::AllHeroes())->name;
        if (!Contains(lineup, other)) lineup.push_back(other);
    }
    std::swap(lineup.front(), lineup[Random::Range(0, kSquadSize)]);
    return lineup;
}

}  // namespace

std::vector<float> HeroTrial::WinRates(int fightsPerHero) const {
    std::vector<float> rates;
    for (const HeroData* hero : HeroDatabase::AllHeroes()) {
        int wins = 0;
        for (int seed = 1; seed <= fightsPerHero; ++seed) {
            Random::Seed(seed);
            Investment share = investment;
            // This is the first draw after seeding, so a seed gives each hero's squad the same
            // level: with 33 advised and a draw of 0.5 that is 0.6 * 33, rounded up to 20.
            share.level = CeilToInt(Lerp(kLowestLevelShare, 1.0f, Random::Value()) * investment.level);
            Squad squad(RandomLineupWith(*hero));
            squad.Invest(share);
            wins += encounter.Fight(squad, seed).victory;
        }
        rates.push_back(static_cast<float>(wins) / fightsPerHero);
    }
    return rates;
}

std::vector<HeroTrial> HeroTrials() {
    std::vector<HeroTrial> trials;
    for (const auto& [name, chapter, stage] : {std::tuple{"Brawl", 4, 5}, {"Horde", 7, 9}, {"Boss", 6, 10}}) {
        trials.push_back({name, Encounter::OfStory(chapter, stage), Investment::Advised(chapter, stage)});
    }
    // Elements count only against these.
    const std::vector<Encounter> bosses = RelicBossEncounters();
    for (const auto& [name, label, chapter] :
         {std::tuple{"Frost", "IceGolem 10", 5}, {"Storm", "TempestWyvern 10", 7}, {"Flame", "RedDragon 1", 8}}) {
        const Encounter* boss = FindBy(bosses, &Encounter::label, label);
        // The encounter is copied, as the list of bosses ends with this function. A label that is
        // not found gives no trial.
        if (boss) trials.push_back({name, *boss, Investment::Advised(chapter, 10)});
    }
    return trials;
}

}  // namespace qv::balance
