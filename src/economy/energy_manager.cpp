/*
 * Applies the energy rules to a profile and tells the rest of the game about the result.
 * EnergyRules computes regeneration, spending and refills against the UTC clock, and a change made
 * through these functions ends in PublishAndSave, which raises the change event and then saves the
 * player. The countdown functions only read the profile, so a caller that wants them current runs
 * TickRegen first.
 */
#include "economy/energy_manager.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/math.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "economy/rules/energy_rules.h"

namespace qv::EnergyManager {
namespace {

constexpr int64_t kIntervalTicks = REGEN_INTERVAL_SEC * kTicksPerSecond;
static_assert(REGEN_INTERVAL_SEC == EnergyRules::kRegenIntervalSeconds);

// One deadline serves all profiles, so a tick on one also holds back unforced ticks on another.
// Forced ticks move it too.
double nextTickRealtime = 0;

bool IsFull(const PlayerProfile& profile) { return profile.energy >= profile.maxEnergy; }

void PublishAndSave() {
    NotifyAuthoritativeChanged();
    GameServices::SavePlayer();
}

}  // namespace

int StageCost(int chapter) { return EnergyRules::StageCost(chapter); }

void TickRegen(PlayerProfile& profile, bool force) {
    if (!force && Time::RealtimePrecise() < nextTickRealtime) return;
    nextTickRealtime = Time::RealtimePrecise() + 1;

    if (EnergyRules::Regenerate(profile, Clock::UtcNow())) PublishAndSave();
}

void TickRegen() {
    if (const auto player = GameServices::Player()) TickRegen(*player);
}

bool TryConsume(int amount, PlayerProfile& profile) {
    // Credits points earned since the last tick before the balance is read. It is unforced, so it
    // does nothing within a second of the previous tick.
    TickRegen(profile);
    const int before = profile.energy;
    if (!EnergyRules::TrySpend(profile, amount, Clock::UtcNow())) return false;
    AnalyticsTracker::TrackCurrency("energy_spent", "energy", amount, before, profile.energy, "energy_manager");
    PublishAndSave();
    return true;
}

bool TryConsume(int amount) {
    const auto player = GameServices::Player();
    return player && TryConsume(amount, *player);
}

void Refill(PlayerProfile& profile) {
    EnergyRules::Refill(profile, Clock::UtcNow());
    PublishAndSave();
}

void Refill() {
    if (const auto player = GameServices::Player()) Refill(*player);
}

int SecondsToNextRegen(const PlayerProfile& profile) {
    if (IsFull(profile)) return 0;
    const std::optional<DateTime> stamp = DateTime::Parse(profile.lastEnergyRegenUtc);
    const int64_t elapsed = stamp ? std::max<int64_t>(0, (Clock::UtcNow() - *stamp).ticks) : 0;
    // The result runs from 1 to 360. After 800 seconds, 800 % 360 = 80, which leaves 280. An
    // unreadable or future stamp counts as no time elapsed and gives 360.
    return REGEN_INTERVAL_SEC - static_cast<int>(elapsed % kIntervalTicks / kTicksPerSecond);
}

int SecondsToNextRegen() {
    const auto player = GameServices::Player();
    return player ? SecondsToNextRegen(*player) : 0;
}

int SecondsUntilFull(const PlayerProfile& profile) {
    if (profile.maxEnergy <= 0 || IsFull(profile)) return 0;
    // Only the points after the one under way take a whole interval. At 27 of 30 with 100 seconds
    // to the next point, that is 2 * 360 + 100 = 820.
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
