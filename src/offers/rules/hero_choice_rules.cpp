/*
 * Decides a claim of the hero choice that a purchased pack left open, and applies it to the
 * profile. Both public claims run through one template, Claim, which takes a Pack: pointers to the
 * profile's fields, the refusal texts and the function that grants the hero. Claim checks the
 * request and the pack's state, the grant function checks the hero and adds the shards, and only a
 * successful grant closes the choice.
 */
#include "offers/rules/hero_choice_rules.h"

#include "base/collections.h"
#include "base/pattern.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "offers/rules/sequential_offer_rules.h"

namespace qv::HeroChoiceRules {
namespace {

using namespace SequentialOfferRules;

// What became of the chosen hero; a refusal has a code.
struct Outcome {
    std::string errorCode;
    std::string errorMessage;
    bool heroUnlocked = false;
    int shardsGranted = 0;
};

// What differs between the two packs. The member pointers let Claim read and write either pack's
// fields without a branch.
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

// The lookup also takes an id, but only the exact hero name passes, since the same string is then
// used as the key for shards and ownership.
bool IsKnownRareHero(const std::string& name) {
    const HeroData* hero = HeroDatabase::GetByNameOrId(name);
    return hero && hero->heroName == name && hero->rarity == Rarity::Rare;
}

Outcome UnknownHero() { return {"hero_database_unavailable", "The selected hero is not available locally"}; }

// A hero that is not owned must unlock from the shards, or they are taken back.
Outcome GrantShards(PlayerProfile& profile, const std::string& hero, int shards, int reportedAfterUnlock) {
    // Read before the shards are added, because the unlock below changes the answer. An owned hero
    // simply keeps the shards.
    const bool owned = profile.OwnsHero(hero);
    profile.AddShards(hero, shards);
    if (owned) return {.shardsGranted = shards};
    if (profile.TryUnlockHeroFromShards(hero)) return {.heroUnlocked = true, .shardsGranted = reportedAfterUnlock};
    // Takes back exactly what was added, so a refused claim does not leave the player with the
    // shards and the choice still open.
    profile.TrySpendShards(hero, shards);
    return {UnlockFailed, "The selected hero could not be unlocked"};
}

Outcome GrantWelcomeHero(PlayerProfile& profile, const std::string& hero) {
    const auto owns = [&](std::string_view choice) { return profile.OwnsHero(choice); };
    // An owned hero is refused only while some legacy hero is still missing. A player who has them
    // all may pick one again and gets the shards.
    if (owns(hero) && !AllOf(LegacyHeroChoices, owns)) {
        return {"hero_already_owned", "Choose a hero you do not already own"};
    }
    if (!owns(hero) && !IsKnownRareHero(hero)) return UnknownHero();
    // An owned hero reports the full WelcomeShards; a hero unlocked by them reports only
    // WelcomeShardsLeftAfterUnlock.
    return GrantShards(profile, hero, WelcomeShards, WelcomeShardsLeftAfterUnlock);
}

Outcome GrantAscensionHero(PlayerProfile& profile, const std::string& hero) {
    if (!IsKnownRareHero(hero)) return UnknownHero();
    // Ownership does not matter here, only the stars. The unlock reports the same AscensionShards
    // as a grant to an owned hero.
    if (!AscensionCanSelectHero(profile, hero)) return {"target_stars_reached", "Choose a hero below four stars"};
    return GrantShards(profile, hero, AscensionShards, AscensionShards);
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

// The order of the checks decides which code the caller sees: the request's form, the purchase, an
// earlier choice, then the pending flag. The profile is not touched before the grant.
template <class Result>
Result Claim(const Pack& pack, PlayerProfile& profile, const std::string& hero, const std::string& requestId) {
    Result result{.requestId = requestId, .heroId = hero};
    const auto refuse = [&](std::string code, std::string message) {
        result.errorCode = std::move(code);
        result.errorMessage = std::move(message);
        return result;
    };
    if (!IsValidHeroChoice(hero)) return refuse("invalid_hero_choice", "Choose Divov, Ruvo, or Ruvavir");
    if (!IsValidRequestId(requestId)) return refuse("invalid_request", "Hero choice request identity is invalid");
    if (!(profile.*pack.purchased)) return refuse(pack.purchaseRequiredCode, pack.purchaseRequired);
    // Has to come before the pending check, as a successful claim clears that flag. After a claim
    // of Ruvo, a second one for Ruvo succeeds as already processed and grants nothing more; one
    // for Divov gets `choice_locked`, with Ruvo as the result's hero.
    if (const std::string& chosen = profile.*pack.chosenHero; !chosen.empty()) {
        result.heroId = chosen;
        result.success = result.alreadyProcessed = chosen == hero;
        return result.success ? result : refuse("choice_locked", pack.choiceLocked);
    }
    if (!(profile.*pack.choicePending)) return refuse("choice_unavailable", pack.choiceUnavailable);

    const Outcome outcome = pack.grant(profile, hero);
    if (!outcome.errorCode.empty()) return refuse(outcome.errorCode, outcome.errorMessage);
    // Written only after the grant went through, so a refused hero leaves the choice open for
    // another attempt.
    profile.*pack.choicePending = false;
    profile.*pack.chosenHero = hero;
    result.success = true;
    result.heroUnlocked = outcome.heroUnlocked;
    result.shardsGranted = outcome.shardsGranted;
    return result;
}

}  // namespace

bool IsValidRequestId(const std::string& requestId) {
    // Accepts 16 to 64 letters, digits, underscores or hyphens. `\z` matches only at the very end,
    // so a trailing line break is refused too.
    static const Pattern kRequestId("^[A-Za-z0-9_-]{16,64}\\z");
    return kRequestId.IsFoundIn(requestId);
}

// Under the fixed contract with no choice pending, only the fixed hero below the target stars will
// do. Otherwise each valid choice below the target does.
bool AscensionCanSelectHero(const PlayerProfile& profile, std::string_view heroName) {
    const auto below = [&](std::string_view hero) { return profile.GetHeroStars(hero) < AscensionTargetStars; };
    if (AscensionUsesFixedHeroContract(profile) && !profile.ruvavirAscensionHeroChoicePending) {
        return IsFixedHero(heroName) && below(heroName);
    }
    // A pack that is paid for must always have a hero to go to.
    const bool anyWillDo = profile.ruvavirAscensionHeroChoicePending && !AscensionHasChoiceBelowTarget(profile);
    // When a choice is pending and no hero is below the target, the star limit is dropped, but the
    // name must still be a valid choice.
    return IsValidHeroChoice(heroName) && (anyWillDo || below(heroName));
}

WelcomeHeroChoiceResult ClaimWelcome(PlayerProfile& profile, const std::string& heroId, const std::string& requestId) {
    return Claim<WelcomeHeroChoiceResult>(kWelcomePack, profile, heroId, requestId);
}

RuvavirAscensionHeroChoiceResult ClaimAscension(PlayerProfile& profile, const std::string& heroId,
                                                const std::string& requestId) {
    return Claim<RuvavirAscensionHeroChoiceResult>(kAscensionPack, profile, heroId, requestId);
}

}  // namespace qv::HeroChoiceRules
