/*
 * Keeps energy as a number plus one time stamp, and turns elapsed time into points only when
 * asked. TrySpend regenerates first, so a spend sees the points due by then. While the bar is full
 * the stamp is moved to now, so time spent at the cap earns nothing later.
 */
#include "economy/rules/energy_rules.h"

#include <algorithm>

#include "core/profile/player_profile.h"

namespace qv::EnergyRules {
namespace {

constexpr int kFullPriceCost = 6;
constexpr int64_t kIntervalTicks = kRegenIntervalSeconds * kTicksPerSecond;

bool IsFull(const PlayerProfile& profile) { return profile.energy >= profile.maxEnergy; }
void Restart(PlayerProfile& profile, DateTime now) { profile.lastEnergyRegenUtc = now.ToIso(); }

}  // namespace

int StageCost(int chapter) {
    if (chapter < 2) return 4;
    return chapter == 2 ? 5 : kFullPriceCost;
}

bool Regenerate(PlayerProfile& profile, DateTime now) {
    const std::optional<DateTime> stamp = DateTime::Parse(profile.lastEnergyRegenUtc);
    if (IsFull(profile) || !stamp) {
        Restart(profile, now);
        return false;
    }
    // Whole intervals only: 900 seconds give 2 points, and the stamp moves 720 seconds, leaving
    // 180 towards the next. A stamp in the future gives less than 1 and changes nothing.
    const int64_t intervals = (now - *stamp).ticks / kIntervalTicks;
    if (intervals < 1) return false;

    profile.energy = static_cast<int>(std::min<int64_t>(profile.energy + intervals, profile.maxEnergy));
    if (IsFull(profile)) {
        Restart(profile, now);
    } else {
        // The unfinished part of the current interval carries over.
        profile.lastEnergyRegenUtc = (*stamp + TimeSpan{intervals * kIntervalTicks}).ToIso();
    }
    return true;
}

bool TrySpend(PlayerProfile& profile, int amount, DateTime now) {
    Regenerate(profile, now);
    if (profile.energy < amount) return false;
    if (IsFull(profile)) Restart(profile, now);
    profile.energy -= amount;
    return true;
}

void Refill(PlayerProfile& profile, DateTime now) {
    // Energy above the cap, as a bought refill can leave it, is kept.
    profile.energy = std::max(profile.energy, profile.maxEnergy);
    Restart(profile, now);
}

}  // namespace qv::EnergyRules
