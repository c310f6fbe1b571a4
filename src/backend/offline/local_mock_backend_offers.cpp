// The purchase windows of the welcome offer and the hero-ascension offer, by the rules that the service shares.
#include "backend/offline/local_mock_backend.h"
#include "backend/offline/local_profile_store.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "core/records/offer_records.h"
#include "offers/rules/sequential_offer_rules.h"

namespace qv {

// Opens the two offers by running the shared rules on the active profile at the current UTC time.
// Both methods compare the profile's JSON text before and after the rules, and save only when it
// differs. An active profile must exist, since it is dereferenced without a test.
Task<WelcomeOfferStateResult> LocalMockBackend::StartWelcomeOffer(int welcomeChoiceVersion) {
    const std::shared_ptr<PlayerProfile> profile = ActiveProfile();
    // Taken before the rules run, because they change the profile in place. Comparing text catches
    // a change in any field that is written to JSON, without listing the fields here.
    const std::string before = ToJsonText(*profile);
    WelcomeOfferStateResult state = SequentialOfferRules::StartWelcome(*profile, welcomeChoiceVersion, Clock::UtcNow());
    if (ToJsonText(*profile) != before) LocalProfileStore::Save(*profile);
    return FromResult(std::move(state));
}

Task<RuvavirAscensionOfferStateResult> LocalMockBackend::StartRuvavirAscensionOffer(int ruvavirAscensionChoiceVersion) {
    const std::shared_ptr<PlayerProfile> profile = ActiveProfile();
    const std::string before = ToJsonText(*profile);
    RuvavirAscensionOfferStateResult state =
        SequentialOfferRules::StartAscension(*profile, ruvavirAscensionChoiceVersion, Clock::UtcNow());
    if (ToJsonText(*profile) != before) LocalProfileStore::Save(*profile);
    return FromResult(std::move(state));
}

}  // namespace qv
