// The fights of the game as the benchmark sees them, and how squads fare in them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "balance/squad.h"
#include "battle/scene/battle_simulation.h"

namespace qv {
struct RaidBossDefinition;
enum class RaidDifficulty;
}  // namespace qv

namespace qv::balance {

struct Encounter {
    std::string label;
    int recommendedPower = 0;
    // Squads that a player could sensibly have by then: damage, a front line and a healer.
    std::vector<Lineup> lineups;
    std::function<BattleSimulation::Outcome(const BattleSimulation&)> play;

    static Encounter OfStory(int chapter, int stage, bool hardTier = false);

    BattleSimulation::Outcome Fight(const Squad& squad, std::uint64_t seed) const;
};

std::vector<Encounter> StoryEncounters(bool hardTier);
std::vector<Encounter> DungeonEncounters();
std::vector<Encounter> FactionEncounters();
std::vector<Encounter> RelicBossEncounters();

struct Score {
    float winRate = 0;
    double meanSeconds = 0;  // at normal speed
};

// With seeds 1 to `fights`, which also roll the gear.
Score Measure(const Encounter& encounter, const Lineup& lineup, int power, int fights);

// The mean damage that the strongest lineup of that power deals in one raid attempt against a pool of `poolHp`.
int64_t MeasureRaidAttempt(const RaidBossDefinition& raid, RaidDifficulty tier, int64_t poolHp, int power, int fights);

// The share of the recommended power, to a few hundredths, at which the lineup wins half its fights.
float BreakEvenShare(const Encounter& encounter, const Lineup& lineup, int fights);

}  // namespace qv::balance
