// The hero that a buyer of the oldest welcome or hero-ascension pack still has to choose, by the rules that the
// service shares.
#include "backend/offline/local_mock_backend.h"
#include "backend/offline/local_profile_store.h"
#include "core/profile/player_profile.h"
#include "core/records/offer_records.h"
#include "heroes/local_shards_cache.h"
#include "offers/rules/hero_choice_rules.h"

namespace qv {
namespace {

template <class Result>
Result Kept(PlayerProfile& profile, Result result) {
    if (result.success && !result.alreadyProcessed) LocalProfileStore::Save(profile);
    // Shards that could not unlock their hero were taken back from the device's cache of them too.
    if (result.errorCode == HeroChoiceRules::UnlockFailed) LocalShardsCache::SaveToPrefs(profile);
    return result;
}

}  // namespace

Task<WelcomeHeroChoiceResult> LocalMockBackend::ClaimWelcomeHeroChoice(WelcomeHeroChoiceRequest request) {
    PlayerProfile& profile = *ActiveProfile();
    return FromResult(Kept(profile, HeroChoiceRules::ClaimWelcome(profile, request.heroId, request.requestId)));
}

Task<RuvavirAscensionHeroChoiceResult> LocalMockBackend::ClaimRuvavirAscensionHeroChoice(
    RuvavirAscensionHeroChoiceRequest request) {
    PlayerProfile& profile = *ActiveProfile();
    return FromResult(Kept(profile, HeroChoiceRules::ClaimAscension(profile, request.heroId, request.requestId)));
}

}  // namespace qv
