// The roulette's rules report what a spin did; here the game sends it to analytics and celebrates the heroes that a
// server result unlocked.
#include "analytics/analytics_tracker.h"
#include "analytics/retention_experiment_registry.h"
#include "base/lifetime.h"
#include "summon/rules/roulette_telemetry.h"
#include "ui/common/hero_unlock_announcement.h"

namespace qv {
namespace {

// Copies the reported fields into an event body. A null freeSpin sends those fields alone, without
// experiment data.
void Forward(std::string_view name, const Json& fields, const RouletteManager::SpinResult* freeSpin) {
    EventBody body;
    for (const auto& member : fields.Members()) body.Set(member.key, member.value);
    // The treatment flag is sent only when the assignment metadata was appended, so it does not
    // appear without its experiment.
    if (freeSpin &&
        RetentionExperimentRegistry::AppendExactResponseAssignmentMetadata(
            body, freeSpin->retentionExperiments, RetentionExperimentRegistry::OnboardingSummonExperimentId))
        body.Set("treatment_applied", freeSpin->onboardingSummonTreatmentApplied);
    AnalyticsTracker::Track(name, std::move(body));
}

void ForwardGems(std::string_view currency, int64_t amount, int64_t before, int64_t after, std::string_view source,
                 std::string_view itemId) {
    AnalyticsTracker::TrackCurrency("gems_spent", currency, amount, before, after, source, itemId, "");
}

// Does not check for repeats: Unlocks::Announce already raises a hero at most once per applied
// answer.
void Celebrate(std::string_view heroName, std::string_view rarity, std::string_view source) {
    AnalyticsTracker::TrackHeroUnlocked(heroName, rarity, source);
    HeroUnlockAnnouncement::Queue(heroName);
}

// The constant exists to run its initializer, which subscribes the three handlers during static
// initialization without a call from elsewhere. Its value is not read.
[[maybe_unused]] const bool kForwarded = [] {
    RouletteTelemetry::Tracked().Subscribe(kForever, &Forward);
    RouletteTelemetry::GemsSpent().Subscribe(kForever, &ForwardGems);
    RouletteTelemetry::HeroUnlocked().Subscribe(kForever, &Celebrate);
    return true;
}();

}  // namespace
}  // namespace qv
