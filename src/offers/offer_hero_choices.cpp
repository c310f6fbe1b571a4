// The claims of the hero choice that the oldest welcome and hero-ascension packs left open.
#include "offers/hero_choice_claim.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/welcome_offer_manager.h"

namespace qv {
namespace {

using HeroChoiceClaim::Failure;

// Binds the shared claim flow to the welcome pack: the backend call, the two profile fields and
// the error codes are given as data, so HeroChoiceClaim needs no knowledge of the offer. The flow
// is built anew on each call, and `resolved` points at the manager's own object, not at a copy.
HeroChoiceClaim::Flow<WelcomeHeroChoiceResult, WelcomeHeroChoiceRequest> WelcomeFlow() {
    return {.terms = {"[WelcomeOffer]", "welcome-choice-owner:", "welcome.hero.choice.request.",
                      "welcome.hero.choice.hero.", "welcome_choice_", "welcome_hero_choice_claimed_client",
                      "welcome.hero.choice.selected."},
            .send = &IBackendService::ClaimWelcomeHeroChoice,
            .pending = &PlayerProfile::welcomeHeroChoicePending,
            .chosenHero = &PlayerProfile::welcomeHeroChoiceHeroId,
            .lockCodes = {"choice_locked"},
            .clearCodes = {"hero_already_owned", "invalid_hero_choice", "invalid_request", "choice_unavailable",
                           "welcome_purchase_required"},
            .resolved = &WelcomeOfferManager::HeroChoiceResolved()};
}

// The same binding for the ascension pack. Its codes differ from the welcome pack's: a second lock
// code, and `target_stars_reached` in place of `hero_already_owned`, because this pack limits a
// choice by stars and not by ownership.
HeroChoiceClaim::Flow<RuvavirAscensionHeroChoiceResult, RuvavirAscensionHeroChoiceRequest> AscensionFlow() {
    return {.terms = {"[RuvavirAscension]", "ruvavir-ascension-choice-owner:", "ruvavir.ascension.hero.choice.request.",
                      "ruvavir.ascension.hero.choice.hero.", "ruvavir_ascension_choice_",
                      "ruvavir_ascension_hero_choice_claimed_client"},
            .send = &IBackendService::ClaimRuvavirAscensionHeroChoice,
            .pending = &PlayerProfile::ruvavirAscensionHeroChoicePending,
            .chosenHero = &PlayerProfile::ruvavirAscensionHeroChoiceHeroId,
            .lockCodes = {"choice_locked", "choice_request_locked"},
            .clearCodes = {"target_stars_reached", "invalid_hero_choice", "invalid_request", "choice_unavailable",
                           "ascension_purchase_required"},
            .resolved = &RuvavirAscensionOfferManager::HeroChoiceResolved()};
}

// The hero already bound to a pending choice, by the profile or by the journal.
template <class Flow>
std::string Locked(const PlayerProfile& profile, const Flow& flow) {
    // The profile's hero takes precedence over the journal's. A value that is not a valid choice
    // is ignored, and the journal is asked instead.
    const std::string& chosen = profile.*flow.chosenHero;
    if (SequentialOfferRules::IsValidHeroChoice(chosen)) return chosen;
    return HeroChoiceClaim::LockedHero(flow.terms, profile);
}

}  // namespace

// An empty string means that no hero is bound yet, or that no choice is pending;
// ClaimHeroChoiceAsync relies on that to tell a fresh claim from a repeated one.
std::string WelcomeOfferManager::LockedHeroChoice(const PlayerProfile& profile) {
    return HasPendingHeroChoice(profile) ? Locked(profile, WelcomeFlow()) : "";
}

// Without a pending choice only the fixed hero qualifies, and only below its target stars. With
// one, the hero must be a valid choice that the player does not own. Once every legacy hero is
// owned that rule would leave nothing to pick, so then each valid choice is allowed again.
bool WelcomeOfferManager::CanSelectHero(const PlayerProfile& profile, std::string_view heroName) {
    if (!HasPendingHeroChoice(profile))
        return IsFixedHero(heroName) && profile.GetHeroStars(heroName) < FixedHeroTargetStars;
    if (!IsValidHeroChoice(heroName)) return false;
    const bool allOwned = std::all_of(LegacyHeroChoices.begin(), LegacyHeroChoices.end(),
                                      [&](std::string_view hero) { return profile.OwnsHero(hero); });
    return !profile.OwnsHero(heroName) || allOwned;
}

// The heroes on offer follow the same split as CanSelectHero: the legacy list while a choice is
// pending, otherwise the fixed hero alone. Ownership and stars are not considered here.
std::vector<std::string> WelcomeOfferManager::EffectiveHeroChoicesFor(const PlayerProfile& profile) {
    if (!HasPendingHeroChoice(profile)) return {kFixedHero};
    return {LegacyHeroChoices.begin(), LegacyHeroChoices.end()};
}

// Tests the name against the current kind of offer first, so an owned hero that is not part of it
// gives false.
bool WelcomeOfferManager::OwnsChoice(const PlayerProfile& profile, std::string_view heroName) {
    const bool valid = HasPendingHeroChoice(profile) ? IsValidHeroChoice(heroName) : IsFixedHero(heroName);
    return valid && profile.OwnsHero(heroName);
}

// With no choice pending, this comes down to whether the fixed hero is not owned.
bool WelcomeOfferManager::HasUnownedHeroChoice(const PlayerProfile& profile) {
    const std::vector<std::string> choices = EffectiveHeroChoicesFor(profile);
    return std::any_of(choices.begin(), choices.end(),
                       [&](const std::string& hero) { return !profile.OwnsHero(hero); });
}

std::string WelcomeOfferManager::SavedHeroChoice(const PlayerProfile& profile) {
    return HeroChoiceClaim::SavedSelection(WelcomeFlow().terms, profile);
}

void WelcomeOfferManager::SaveHeroChoice(const PlayerProfile& profile, std::string_view heroName) {
    HeroChoiceClaim::SaveSelection(WelcomeFlow().terms, profile, heroName);
}

// Checks the claim locally before anything is sent, in an order that matters: a pending choice,
// then the hero already bound, then whether the hero may be picked. The profile and the name are
// taken by value, so they stay alive in the coroutine while it waits for the backend.
Task<WelcomeHeroChoiceResult> WelcomeOfferManager::ClaimHeroChoiceAsync(std::shared_ptr<PlayerProfile> profile,
                                                                        std::string heroName) {
    if (!profile || !HasPendingHeroChoice(*profile)) {
        co_return Failure<WelcomeHeroChoiceResult>("", heroName, "choice_not_pending",
                                                   "This hero choice is not available.");
    }
    const std::string locked = LockedHeroChoice(*profile);
    if (!locked.empty() && locked != heroName) {
        // The failure carries the bound hero, not the requested one, so the caller learns which
        // claim is under way.
        co_return Failure<WelcomeHeroChoiceResult>("", locked, "choice_locked",
                                                   locked + " is already being confirmed.");
    }
    // Skipped for a bound hero. A repeat of a claim must reach Send even when the hero has become
    // owned in the meantime, which CanSelectHero could refuse.
    if (locked.empty() && !CanSelectHero(*profile, heroName)) {
        co_return Failure<WelcomeHeroChoiceResult>("", heroName, "invalid_hero_choice",
                                                   profile->OwnsHero(heroName)
                                                       ? "Choose a hero you have not unlocked yet."
                                                       : "Choose Divov, Ruvo, or Ruvavir.");
    }
    co_return co_await HeroChoiceClaim::Send(WelcomeFlow(), profile, heroName);
}

std::string RuvavirAscensionOfferManager::LockedHeroChoice(const PlayerProfile& profile) {
    return profile.ruvavirAscensionHeroChoicePending ? Locked(profile, AscensionFlow()) : "";
}

// The fixed hero stands alone only when the profile uses the fixed contract and has no choice
// pending. Either an open choice or the older contract brings back the full legacy list.
std::vector<std::string> RuvavirAscensionOfferManager::EffectiveHeroChoicesFor(const PlayerProfile& profile) {
    if (HasPendingHeroChoice(profile) || !UsesFixedHeroContract(profile))
        return {SequentialOfferRules::LegacyHeroChoices.begin(), SequentialOfferRules::LegacyHeroChoices.end()};
    return {HeroName};
}

// Follows the same steps as the welcome claim: pending, bound hero, selectable hero, then Send
// with this pack's flow.
Task<RuvavirAscensionHeroChoiceResult> RuvavirAscensionOfferManager::ClaimHeroChoiceAsync(
    std::shared_ptr<PlayerProfile> profile, std::string heroName) {
    using Result = RuvavirAscensionHeroChoiceResult;
    if (!profile || !HasPendingHeroChoice(*profile)) {
        co_return Failure<Result>("", heroName, "choice_not_pending", "This hero choice is not available.");
    }
    const std::string locked = LockedHeroChoice(*profile);
    if (!locked.empty() && locked != heroName) {
        co_return Failure<Result>("", locked, "choice_locked", locked + " is already being confirmed.");
    }
    if (locked.empty() && !CanSelectHero(*profile, heroName)) {
        // A valid name that cannot be selected has failed on its stars, so it gets its own code;
        // other names are not choices at all.
        if (IsValidHeroChoice(heroName))
            co_return Failure<Result>("", heroName, "target_stars_reached", "Choose a hero below four stars.");
        co_return Failure<Result>("", heroName, "invalid_hero_choice", "Choose Divov, Ruvo, or Ruvavir.");
    }
    co_return co_await HeroChoiceClaim::Send(AscensionFlow(), profile, heroName);
}

}  // namespace qv
