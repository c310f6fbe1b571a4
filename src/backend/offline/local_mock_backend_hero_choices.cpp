// The hero that a buyer of the oldest welcome or hero-ascension pack still has to choose.
#include "backend/offline/local_mock_backend.h"
#include "backend/offline/local_profile_store.h"
#include "base/collections.h"
#include "base/pattern.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/records/offer_records.h"
#include "heroes/local_shards_cache.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/welcome_offer_manager.h"

namespace qv {
namespace {

constexpr int kWelcomeShards = 30;
constexpr int kWelcomeShardsLeftAfterUnlock = 20;
constexpr int kAscensionShards = 90;

// What became of the chosen hero; a refusal has a code.
struct Outcome {
    std::string errorCode;
    std::string errorMessage;
    bool heroUnlocked = false;
    int shardsGranted = 0;
};

struct Pack {
    bool PlayerProfile::* purchased;
    bool PlayerProfile::* choicePending;
    std::string PlayerProfile::* chosenHero;
    Outcome (*grant)(PlayerProfile&, const std::string& hero);
    const char* purchaseRequiredCode;
    const char* purchaseRequired;
    const char* choiceLocked;
    const char* choiceUnavailable;
};

bool IsKnownRareHero(const std::string& name) {
    const HeroData* hero = HeroDatabase::GetByNameOrId(name);
    return hero && hero->heroName == name && hero->rarity == Rarity::Rare;
}

Outcome UnknownHero() { return {"hero_database_unavailable", "The selected hero is not available locally"}; }

// A hero that is not owned must unlock from the shards, or they are taken back.
Outcome GrantShards(PlayerProfile& profile, const std::string& hero, int shards, int reportedAfterUnlock) {
    const bool owned = profile.OwnsHero(hero);
    profile.AddShards(hero, shards);
    if (owned) return {.shardsGranted = shards};
    if (profile.TryUnlockHeroFromShards(hero)) return {.heroUnlocked = true, .shardsGranted = reportedAfterUnlock};
    profile.TrySpendShards(hero, shards);
    LocalShardsCache::SaveToPrefs(profile);
    return {"hero_unlock_failed", "The selected hero could not be unlocked"};
}

Outcome GrantWelcomeHero(PlayerProfile& profile, const std::string& hero) {
    const auto owns = [&](std::string_view choice) { return profile.OwnsHero(choice); };
    if (owns(hero) && !AllOf(WelcomeOfferManager::LegacyHeroChoices, owns)) {
        return {"hero_already_owned", "Choose a hero you do not already own"};
    }
    if (!owns(hero) && !IsKnownRareHero(hero)) return UnknownHero();
    return GrantShards(profile, hero, kWelcomeShards, kWelcomeShardsLeftAfterUnlock);
}

Outcome GrantAscensionHero(PlayerProfile& profile, const std::string& hero) {
    if (!IsKnownRareHero(hero)) return UnknownHero();
    if (!RuvavirAscensionOfferManager::CanSelectHero(profile, hero)) {
        return {"target_stars_reached", "Choose a hero below four stars"};
    }
    return GrantShards(profile, hero, kAscensionShards, kAscensionShards);
}

constexpr Pack kWelcomePack{
    .purchased = &PlayerProfile::welcomeOfferPurchased,
    .choicePending = &PlayerProfile::welcomeHeroChoicePending,
    .chosenHero = &PlayerProfile::welcomeHeroChoiceHeroId,
    .grant = GrantWelcomeHero,
    .purchaseRequiredCode = "welcome_purchase_required",
    .purchaseRequired = "Welcome Pack purchase is required",
    .choiceLocked = "A different Welcome hero was already selected",
    .choiceUnavailable = "This Welcome Pack does not contain a pending hero choice",
};

constexpr Pack kAscensionPack{
    .purchased = &PlayerProfile::ruvavirAscensionOfferPurchased,
    .choicePending = &PlayerProfile::ruvavirAscensionHeroChoicePending,
    .chosenHero = &PlayerProfile::ruvavirAscensionHeroChoiceHeroId,
    .grant = GrantAscensionHero,
    .purchaseRequiredCode = "ascension_purchase_required",
    .purchaseRequired = "Ascension Pack purchase is required",
    .choiceLocked = "A different Ascension hero was already selected",
    .choiceUnavailable = "This Ascension Pack does not contain a pending hero choice",
};

template <class Result>
Result ClaimHeroChoice(const Pack& pack, PlayerProfile& profile, const std::string& hero,
                       const std::string& requestId) {
    static const Pattern kRequestId("^[A-Za-z0-9_-]{16,64}\\z");
    Result result{.requestId = requestId, .heroId = hero};
    const auto refuse = [&](std::string code, std::string message) {
        result.errorCode = std::move(code);
        result.errorMessage = std::move(message);
        return result;
    };
    if (!WelcomeOfferManager::IsValidHeroChoice(hero)) {
        return refuse("invalid_hero_choice", "Choose Divov, Ruvo, or Ruvavir");
    }
    if (!kRequestId.IsFoundIn(requestId)) return refuse("invalid_request", "Hero choice request identity is invalid");
    if (!(profile.*pack.purchased)) return refuse(pack.purchaseRequiredCode, pack.purchaseRequired);
    if (const std::string& chosen = profile.*pack.chosenHero; !chosen.empty()) {
        result.heroId = chosen;
        result.success = result.alreadyProcessed = chosen == hero;
        return result.success ? result : refuse("choice_locked", pack.choiceLocked);
    }
    if (!(profile.*pack.choicePending)) return refuse("choice_unavailable", pack.choiceUnavailable);

    const Outcome outcome = pack.grant(profile, hero);
    if (!outcome.errorCode.empty()) return refuse(outcome.errorCode, outcome.errorMessage);
    profile.*pack.choicePending = false;
    profile.*pack.chosenHero = hero;
    LocalProfileStore::Save(profile);
    result.success = true;
    result.heroUnlocked = outcome.heroUnlocked;
    result.shardsGranted = outcome.shardsGranted;
    return result;
}

}  // namespace

Task<WelcomeHeroChoiceResult> LocalMockBackend::ClaimWelcomeHeroChoice(WelcomeHeroChoiceRequest request) {
    return FromResult(
        ClaimHeroChoice<WelcomeHeroChoiceResult>(kWelcomePack, *ActiveProfile(), request.heroId, request.requestId));
}

Task<RuvavirAscensionHeroChoiceResult> LocalMockBackend::ClaimRuvavirAscensionHeroChoice(
    RuvavirAscensionHeroChoiceRequest request) {
    return FromResult(ClaimHeroChoice<RuvavirAscensionHeroChoiceResult>(kAscensionPack, *ActiveProfile(),
                                                                        request.heroId, request.requestId));
}

}  // namespace qv
