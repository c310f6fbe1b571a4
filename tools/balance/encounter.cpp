/*
 * Builds the fights of each game mode and measures how squads fare in them. An Encounter carries
 * its target power, the lineups that suit it and a closure that plays the fight, so Measure and
 * BreakEvenShare need not know which mode it came from. A measurement seeds the global random
 * generator, builds a squad, signs it in and then plays; that order has to hold, since the squad's
 * gear is rolled from the seed.
 */
#include "balance/encounter.h"

#include "base/collections.h"
#include "base/math.h"
#include "base/random.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_reward_calculator.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/power/hard_campaign_balance.h"
#include "core/power/power_model.h"
#include "events/boss/boss_database.h"
#include "events/boss/rules/boss_definition.h"

namespace qv::balance {
namespace {

using Hard = HardCampaignBalance;

// The story hands out these three; the others come from summons, bosses and offers.
const Lineup kStarters{"Archer_01", "Warrior_01", "Support_01"};
const Lineup kRares{"Divov", "Ruvavir", "Ruvo"};
const Lineup kEpics{"Seraphine", "Vaelith", "Vespera"};
const Lineup kLegends{"Zure", "Paladin_01", "Seren"};

// The tiers run from weakest to strongest and the list is never empty: MeasureRaidAttempt takes
// its last entry as the strongest lineup.
std::vector<Lineup> LineupsAt(int power) {
    if (power < PowerModel::ComputeRecommendedCP(4, 1)) return {kStarters};
    if (power < PowerModel::ComputeRecommendedCP(6, 1)) return {kStarters, kRares};
    if (power < Hard::ComputeRecommendedPower(1, 1)) return {kStarters, kRares, kEpics};
    return {kEpics, kLegends};
}

Lineup FactionLineup(HeroFactionGroup faction) {
    switch (faction) {
        case HeroFactionGroup::Undead: return {"Zirezo", "Ysolde", "Vespera"};
        case HeroFactionGroup::Elves: return {"Zure", "Vaelith", "Seraphine"};
        case HeroFactionGroup::Dwarves: return {"Vazada", "Torvald", "Runa"};
        default: return {"Corvin", "Paladin_01", "Support_01"};
    }
}

Encounter OfStage(const ChapterData* chapter, int stage, bool hardTier = false) {
    const StageChoice choice{
        .chapter = chapter, .stage = chapter ? chapter->StageAt(stage) : nullptr, .hardTier = hardTier};
    // StageAt is asked only when there is a chapter, so this one check covers both. The closure
    // below copies only pointers to the two, which must therefore outlive the encounter.
    if (!choice.stage) throw std::invalid_argument("A chapter or one of its stages is missing.");
    const int power = StageRewardCalculator::ComputeForChapter(chapter, stage, choice.stage).recommendedPower;
    return {fmt::format("{}-{}", chapter->chapterNumber, stage), power, LineupsAt(power),
            [choice](const BattleSimulation& simulation) { return simulation.PlayStage(choice); }};
}

}  // namespace

Encounter Encounter::OfStory(int chapter, int stage, bool hardTier) {
    const ChapterData* data = ChapterData::LoadStory(chapter);
    Encounter encounter = OfStage(data, stage, hardTier);
    if (hardTier) {
        encounter.label = "Hard " + encounter.label;
        // The power that a hard stage shows as its target, above what its summary of heroes, stars and gear makes.
        encounter.recommendedPower = Hard::ComputeReadinessPower(chapter, stage);
    } else if (data->StageAt(stage)->recommendedPower == 0) {
        // A stage whose own figure is 0 gets this computed power; any other keeps what OfStage
        // worked out.
        encounter.recommendedPower = Hard::ComputeNormalCampaignRecommendedPower(chapter, stage);
    }
    // The power may just have changed, and the tier with it, so the lineups from OfStage are
    // replaced.
    encounter.lineups = LineupsAt(encounter.recommendedPower);
    for (Lineup& lineup : encounter.lineups) {
        // The first names are the ones kept, so the order within a lineup counts: a count of 2
        // leaves Archer_01 and Warrior_01 of kStarters.
        if (!hardTier) lineup.resize(PowerModel::GetRecommendedHeroCount(chapter, stage));
    }
    return encounter;
}

BattleSimulation::Outcome Encounter::Fight(const Squad& squad, std::uint64_t seed) const {
    squad.SignIn();
    return play({.squad = squad.Heroes(), .seed = seed});
}

std::vector<Encounter> StoryEncounters(bool hardTier) {
    std::vector<Encounter> encounters;
    for (int chapter = 1; chapter <= Hard::ChapterCount; ++chapter) {
        for (int stage = 1; stage <= Hard::StagesPerChapter; ++stage) {
            encounters.push_back(Encounter::OfStory(chapter, stage, hardTier));
        }
    }
    return encounters;
}

std::vector<Encounter> DungeonEncounters() {
    std::vector<Encounter> encounters;
    for (const char* key : {"Chapters/Chapter_Dungeon_Test", "Chapters/Chapter_Dungeon_SunkenSun"}) {
        for (int stage = 1; stage <= Hard::StagesPerChapter; ++stage) {
            encounters.push_back(OfStage(ChapterData::Load(key), stage));
        }
    }
    return encounters;
}

std::vector<Encounter> FactionEncounters() {
    namespace Factions = FactionCampaignProgression;
    std::vector<Encounter> encounters;
    for (int number = Factions::CoreHumanChapter; number <= Factions::AscendantDwarvesChapter; ++number) {
        const ChapterData* chapter = ChapterData::Load(Factions::ChapterAssetPath(number));
        for (int stage = 1; stage <= Factions::StagesPerArea; ++stage) {
            encounters.push_back(OfStage(chapter, stage));
            encounters.back().lineups = {FactionLineup(chapter->requiredFaction)};
        }
    }
    return encounters;
}

std::vector<Encounter> RelicBossEncounters() {
    std::vector<Encounter> encounters;
    for (const BossDefinition* boss : BossDatabase::AllBosses()) {
        for (int stage = 1; stage <= boss->TotalStages(); ++stage) {
            const int power = PowerModel::ComputeBossRecommendedCP(*boss, stage);
            // HeroTrials looks bosses up by this label, as in "IceGolem 10", and skips one that it
            // cannot find, so the two must change together.
            encounters.push_back(
                {fmt::format("{} {}", boss->bossId, stage), power, LineupsAt(power),
                 [=](const BattleSimulation& simulation) { return simulation.PlayRelicBoss(*boss, stage); }});
        }
    }
    return encounters;
}

Score Measure(const Encounter& encounter, const Lineup& lineup, int power, int fights) {
    int wins = 0;
    double seconds = 0;
    for (int seed = 1; seed <= fights; ++seed) {
        // Each call runs through the same seeds, which keeps the figures of different lineups and
        // powers comparable. `fights` must be above 0, as both means divide by it.
        Random::Seed(seed);
        const BattleSimulation::Outcome outcome = encounter.Fight(Squad::AtPower(lineup, power), seed);
        wins += outcome.victory;
        seconds += outcome.seconds;
    }
    return {static_cast<float>(wins) / fights, seconds / fights};
}

int64_t MeasureRaidAttempt(const RaidBossDefinition& raid, RaidDifficulty tier, int64_t poolHp, int power, int fights) {
    int64_t dealt = 0;
    for (int seed = 1; seed <= fights; ++seed) {
        Random::Seed(seed);
        const Squad squad = Squad::AtPower(LineupsAt(power).back(), power);
        squad.SignIn();
        const BattleSimulation::Outcome outcome =
            BattleSimulation{.squad = squad.Heroes(), .seed = static_cast<uint64_t>(seed)}.PlayRaid(raid, tier, poolHp);
        // Damage past the last hit point does not count: with a pool of 1,000, an enemy left at
        // 400 adds 600, and one at -50 adds 1,000.
        dealt += poolHp - std::max(0, outcome.enemies.front()->currentHP);
    }
    return dealt / fights;
}

float BreakEvenShare(const Encounter& encounter, const Lineup& lineup, int fights) {
    float losing = 0.2f;
    float winning = 1.8f;
    // Six rounds of `fights` fights halve the range from 1.6 to 0.025. The answer has to lie
    // between the starting ends: a lineup that wins at every share tried comes out at 0.21 and one
    // that never wins at 1.79, so those two figures mean off the scale.
    while (winning - losing > 0.03f) {
        const float share = (losing + winning) / 2;
        const Score score = Measure(encounter, lineup, RoundToInt(share * encounter.recommendedPower), fights);
        (score.winRate >= 0.5f ? winning : losing) = share;
    }
    return (losing + winning) / 2;
}

}  // namespace qv::balance
