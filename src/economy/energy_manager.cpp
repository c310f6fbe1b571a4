#include "economy/energy_manager.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/math.h"
#include "base/time.h"
#include "core/profile/player_profile.h"

namespace qv::EnergyManager {
namespace {

constexpr int64_t kIntervalTicks = REGEN_INTERVAL_SEC * kTicksPerSecond;

double nextTickRealtime = 0;

bool IsFull(const PlayerProfile& profile) { return profile.energy >= profile.maxEnergy; }
void RestartRegen(PlayerProfile& profile) { profile.lastEnergyRegenUtc = Clock::UtcNow().ToIso(); }

void PublishAndSave() {
    NotifyAuthoritativeChanged();
    GameServices::SavePlayer();
}

}  // namespace

int StageCost(int chapter) {
    if (chapter < 2) return 4;
    return chapter == 2 ? 5 : BATTLE_COST;
}

void TickRegen(PlayerProfile& profile, bool force) {
    if (!force && Time::RealtimePrecise() < nextTickRealtime) return;
    nextTickRealtime = Time::RealtimePrecise() + 1;

    const std::optional<DateTime> stamp = DateTime::Parse(profile.lastEnergyRegenUtc);
    if (IsFull(profile) || !stamp) {
        RestartRegen(profile);
        return;
    }
    const int64_t intervals = (Clock::UtcNow() - *stamp).ticks / kIntervalTicks;
    if (intervals < 1) return;

    profile.energy = static_cast<int>(std::min<int64_t>(profile.energy + intervals, profile.maxEnergy));
    if (IsFull(profile)) {
        RestartRegen(profile);
    } else {
        // The unfinished part of the current interval carries over.
        profile.lastEnergyRegenUtc = (*stamp + TimeSpan{intervals * kIntervalTicks}).ToIso();
    }
    PublishAndSave();
}

void TickRegen() {
    if (const auto player = GameServices::Player()) TickRegen(*player);
}

bool TryConsume(int amount, PlayerProfile& profile) {
    TickRegen(profile);
    const int before = profile.energy;
    if (before < amount) return false;
    if (IsFull(profile)) RestartRegen(profile);
    profile.energy -= amount;
    AnalyticsTracker::TrackCurrency("energy_spent", "energy", amount, before, profile.energy, "energy_manager");
    PublishAndSave();
    return true;
}

bool TryConsume(int amount) {
    const auto player = GameServices::Player();
    return player && TryConsume(amount, *player);
}

void Refill(PlayerProfile& profile) {
    profile.energy = std::max(profile.energy, profile.maxEnergy);
    RestartRegen(profile);
    PublishAndSave();
}

void Refill() {
    if (const auto player = GameServices::Player()) Refill(*player);
}

int SecondsToNextRegen(const PlayerProfile& profile) {
    if (IsFull(profile)) return 0;
    const std::optional<DateTime> stamp = DateTime::Parse(profile.lastEnergyRegenUtc);
    const int64_t elapsed = stamp ? std::max<int64_t>(0, (Clock::UtcNow() - *stamp).ticks) : 0;
    return REGEN_INTERVAL_SEC - static_cast<int>(elapsed % kIntervalTicks / kTicksPerSecond);
}

int SecondsToNextRegen() {
    const auto player = GameServices::Player();
    return player ? SecondsToNextRegen(*player) : 0;
}

int SecondsUntilFull(const PlayerProfile& profile) {
    if (profile.maxEnergy <= 0 || IsFull(profile)) return 0;
    const int64_t laterPoints = int64_t{profile.maxEnergy} - profile.energy - 1;
    return SaturateToInt(laterPoints * REGEN_INTERVAL_SEC + SecondsToNextRegen(profile));
}

int SecondsUntilFull() {
    const auto player = GameServices::Player();
    return player ? SecondsUntilFull(*player) : 0;
}

Event<>& OnEnergyChanged() {
    static Event<> event;
    return event;
}

void NotifyAuthoritativeChanged() {
    OnEnergyChanged().RaiseReporting([](const std::exception& fault) {
        Log::Warning("[Energy] Listener failed (ignored): {}", ExceptionTypeName(fault));
    });
}

}  // namespace qv::EnergyManager
