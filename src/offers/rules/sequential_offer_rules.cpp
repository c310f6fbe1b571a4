/*
 * Decides whether a player may be sold the welcome offer or the ascension offer, and fills in the
 * answer for either. StartWelcome and StartAscension each settle a contract number first, then
 * answer with the purchased state, a refusal or an opened window. Only the opening step writes to
 * the profile: start time, contract and star floor, plus the hero choice for the welcome offer.
 * The ascension rules read those welcome fields back, so a change to what the welcome start
 * records also changes who may get the ascension offer.
 */
#include "offers/rules/sequential_offer_rules.h"

#include "base/collections.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"

namespace qv::SequentialOfferRules {
namespace {

constexpr int WelcomeFixedV2StarFloor = 3;
constexpr int WelcomeFixedV3StarFloor = 2;
constexpr int AscensionFixedV2StarFloor = 6;
constexpr int AscensionFixedV3StarFloor = 4;

// Zero or less counts as not recorded, so the fallback applies.
int PositiveOr(int value, int fallback) { return value > 0 ? value : fallback; }

// The window starts the first time that it is asked for.
DateTime StartOnce(std::string& startUtc, DateTime now) {
    // A recorded start is kept, so asking again does not extend the window; text that does not
    // parse counts as no start and is overwritten.
    if (const std::optional<DateTime> start = DateTime::Parse(startUtc)) return *start;
    startUtc = now.ToIso();
    return now;
}

// Works on its own copy and sets only the two error fields, so the terms and times already filled
// in still reach the caller.
template <class State>
State Refused(State state, const char* code, const char* message) {
    state.errorCode = code;
    state.errorMessage = message;
    return state;
}

bool IsBelowTarget(const PlayerProfile& profile, std::string_view heroName) {
    return profile.GetHeroStars(heroName) < AscensionTargetStars;
}

WelcomeOfferStateResult WelcomeTerms(int contract) {
    return {.choiceVersion = contract,
            .welcomeChoiceVersion = contract,
            .welcomeHeroChoiceHeroId = FixedHero,
            .welcomeHeroStarFloor = WelcomeStarFloor(contract)};
}

WelcomeOfferStateResult PurchasedWelcome(const PlayerProfile& profile, int requested, DateTime now) {
    // A purchase without a recorded contract is read as contract 1 while its hero choice is
    // pending, since only that contract had a choice; otherwise the requested contract stands in.
    const int fallback = profile.welcomeHeroChoicePending ? ChoiceVersion : requested;
    WelcomeOfferStateResult state = WelcomeTerms(PositiveOr(profile.welcomeOfferContractVersion, fallback));
    state.success = state.purchased = true;
    state.serverUtcMs = now.UnixMilliseconds();
    state.welcomeHeroChoicePending = profile.welcomeHeroChoicePending;
    state.welcomeHeroChoiceHeroId = profile.welcomeHeroChoiceHeroId;
    // The floor recorded on the profile wins over the contract's own. Without one, contract 3
    // gives 2 stars and contract 1 gives 0.
    state.welcomeHeroStarFloor = PositiveOr(profile.welcomeHeroStarFloor, state.welcomeHeroStarFloor);
    return state;
}

// When its window closes, contract 2 moves to the store and contract 3 is gone.
WelcomeOfferStateResult OpenWelcome(PlayerProfile& profile, int contract, DateTime now) {
    const bool expires = contract == FixedV3Version;
    // Contract 3 keeps its start in a field of its own, so a window that already ran under
    // contract 2 does not use up this one.
    const DateTime start = StartOnce(expires ? profile.welcomeOfferV3StartUtc : profile.welcomeOfferStartUtc, now);
    const DateTime end = start + WelcomeWindow;
    // The end itself is outside the window: exactly 48 hours after the start, the offer is closed.
    const bool open = now < end;
    profile.welcomeOfferContractVersion = contract;
    profile.welcomeHeroStarFloor = WelcomeStarFloor(contract);
    // The same terms that the answer reports, so that whoever judges the profile next sees the fixed hero's contract.
    profile.welcomeHeroChoicePending = false;
    profile.welcomeHeroChoiceHeroId = FixedHero;

    WelcomeOfferStateResult state = WelcomeTerms(contract);
    state.success = true;
    state.serverUtcMs = now.UnixMilliseconds();
    // Contract 2 stays active after its window; contract 3 is active only while the window is
    // open.
    state.active = open || !expires;
    state.promotionActive = state.mainMenuActive = open;
    // Contract 3 is in the store during its window, contract 2 only after it.
    state.storeAvailable = expires ? open : !open;
    state.startUtc = start.ToIso();
    state.expiresUtc = end.ToIso();
    // Only contract 3 can be refused here, and the refusal still carries the start and end times.
    return state.active ? state : Refused(state, "offer_expired", "Welcome Pack purchase window has expired");
}

RuvavirAscensionOfferStateResult AscensionTerms(const PlayerProfile& profile, int contract) {
    const int floor = AscensionStarFloor(contract);
    // The reported stars are those of the fixed hero under each contract. A floor of 0 means that
    // the contract names no hero, so the hero id stays empty.
    return {.choiceVersion = contract,
            .ruvavirAscensionChoiceVersion = contract,
            .ruvavirStars = profile.GetHeroStars(FixedHero),
            .ruvavirAscensionHeroChoiceHeroId = floor > 0 ? FixedHero : "",
            .ruvavirAscensionHeroStarFloor = floor};
}

// A player whose welcome offer was the hero choice gets the choice here too.
int AscensionContract(const PlayerProfile& profile, int requested) {
    // Floor 0 stands for contract 1 but also for any number other than 2 and 3, such as a contract
    // that was not recorded. The request is then ignored.
    if (WelcomeStarFloor(profile.welcomeOfferContractVersion) == 0 && !IsFixedHero(profile.welcomeHeroChoiceHeroId)) {
        return ChoiceVersion;
    }
    // Anything but 3 becomes 2, so a request for contract 1 does not bring the hero choice back.
    return requested == FixedV3Version ? requested : FixedV2Version;
}

bool IsEligibleForAscension(const PlayerProfile& profile, int contract) {
    // Under contract 3, a bought or expired welcome offer of that contract is enough by itself,
    // without level 10 or the tutorial.
    const bool followsWelcome =
        contract == FixedV3Version && WelcomeIsCurrentOfferPurchasedOrExpired(profile, WelcomeWindow);
    const bool hasReachedIt =
        profile.playerLevel >= AscensionMinimumLevel && profile.tutorialComplete && AscensionIsWelcomeResolved(profile);
    // A fixed contract is useful only below its guaranteed stars: at 4 stars Vaelith still gains
    // from contract 2, whose floor is 6, but not from contract 3, whose floor is 4.
    const bool hasUseForIt = contract == ChoiceVersion ? AscensionHasSelectableHeroChoice(profile)
                                                       : profile.GetHeroStars(FixedHero) < AscensionStarFloor(contract);
    return (followsWelcome || hasReachedIt) && hasUseForIt;
}

RuvavirAscensionOfferStateResult PurchasedAscension(const PlayerProfile& profile, int contract, DateTime now) {
    auto state = AscensionTerms(profile, PositiveOr(profile.ruvavirAscensionOfferContractVersion, contract));
    state.success = state.purchased = true;
    state.serverUtcMs = now.UnixMilliseconds();
    state.ruvavirAscensionHeroChoicePending = profile.ruvavirAscensionHeroChoicePending;
    state.ruvavirAscensionHeroChoiceHeroId = profile.ruvavirAscensionHeroChoiceHeroId;
    state.ruvavirAscensionHeroStarFloor =
        PositiveOr(profile.ruvavirAscensionHeroStarFloor, state.ruvavirAscensionHeroStarFloor);
    return state;
}

// Contract 3 is permanent; the others are promoted for a while and then move to the store.
RuvavirAscensionOfferStateResult OpenAscension(PlayerProfile& profile, int contract, DateTime now) {
    const bool permanent = contract == FixedV3Version;
    // All ascension contracts share this one start, so changing contract does not restart the 72
    // hours.
    const DateTime start = StartOnce(profile.ruvavirAscensionOfferStartUtc, now);
    const DateTime end = start + AscensionWindow;
    profile.ruvavirAscensionOfferContractVersion = contract;
    profile.ruvavirAscensionHeroStarFloor = AscensionStarFloor(contract);

    RuvavirAscensionOfferStateResult state = AscensionTerms(profile, contract);
    state.success = state.eligible = state.active = true;
    state.serverUtcMs = now.UnixMilliseconds();
    state.promotionActive = !permanent && now < end;
    state.mainMenuActive = state.promotionActive || permanent;
    state.storeAvailable = !state.promotionActive;
    state.startUtc = start.ToIso();
    // Without an expiry, a permanent offer gives the caller no end to count down to.
    if (!permanent) state.expiresUtc = end.ToIso();
    return state;
}

}  // namespace

// The comparison is exact, including case, unlike the popup texts, which ignore case.
bool IsFixedHero(std::string_view heroName) { return heroName == FixedHero; }
bool IsValidHeroChoice(std::string_view heroName) { return Contains(LegacyHeroChoices, heroName); }

// Returns 0 for a contract that guarantees no stars; callers use that to tell the hero choice from
// the fixed hero.
int WelcomeStarFloor(int contract) {
    if (contract == FixedV2Version) return WelcomeFixedV2StarFloor;
    return contract == FixedV3Version ? WelcomeFixedV3StarFloor : 0;
}

int AscensionStarFloor(int contract) {
    if (contract == FixedV2Version) return AscensionFixedV2StarFloor;
    return contract == FixedV3Version ? AscensionFixedV3StarFloor : 0;
}

bool WelcomeHasCurrentContract(const PlayerProfile& profile) {
    return profile.welcomeOfferContractVersion == FixedV3Version && !profile.welcomeHeroChoicePending &&
           IsFixedHero(profile.welcomeHeroChoiceHeroId);
}

bool WelcomeHasExpiredCurrentOffer(const PlayerProfile& profile, TimeSpan window) {
    if (profile.welcomeOfferPurchased || !WelcomeHasCurrentContract(profile)) return false;
    const auto start = DateTime::Parse(OrElse(profile.welcomeOfferV3StartUtc, profile.welcomeOfferStartUtc));
    // Uses the server time held by the profile, not the `now` given to a start. If that time or
    // the start is missing, the offer counts as not expired.
    const std::optional<DateTime> now = profile.TryGetTrustedServerUtc();
    // Meets the opening rule at the same instant: the window is open before start + window and
    // over from then on.
    return start && now && *now >= *start + window;
}

bool WelcomeIsCurrentOfferPurchasedOrExpired(const PlayerProfile& profile, TimeSpan window) {
    return WelcomeHasCurrentContract(profile) &&
           (profile.welcomeOfferPurchased || WelcomeHasExpiredCurrentOffer(profile, window));
}

bool AscensionUsesFixedHeroContract(const PlayerProfile& profile) {
    return !profile.welcomeHeroChoicePending && IsFixedHero(profile.welcomeHeroChoiceHeroId);
}

bool AscensionIsWelcomeResolved(const PlayerProfile& profile) {
    if (profile.welcomeHeroChoicePending) return false;
    if (WelcomeIsCurrentOfferPurchasedOrExpired(profile, WelcomeWindow)) return true;
    const std::string& hero = profile.welcomeHeroChoiceHeroId;
    // Reached by purchases under other contracts, whose hero may be empty, the fixed one or a
    // legacy choice. An unbought contract 2 offer does not count as resolved, however old it is.
    return profile.welcomeOfferPurchased && (hero.empty() || IsFixedHero(hero) || IsValidHeroChoice(hero));
}

bool AscensionHasChoiceBelowTarget(const PlayerProfile& profile) {
    // With the fixed hero and no choice pending, only Vaelith's stars matter; otherwise one legacy
    // hero below 4 stars is enough, as with Divov 4, Ruvo 4 and Ruvavir 3.
    if (AscensionUsesFixedHeroContract(profile) && !profile.ruvavirAscensionHeroChoicePending)
        return IsBelowTarget(profile, FixedHero);
    return AnyOf(LegacyHeroChoices, [&](std::string_view hero) { return IsBelowTarget(profile, hero); });
}

bool AscensionHasSelectableHeroChoice(const PlayerProfile& profile) {
    // A pending choice must stay selectable even when each hero has reached the target, or the
    // buyer could not finish it.
    return profile.ruvavirAscensionHeroChoicePending || AscensionHasChoiceBelowTarget(profile);
}

WelcomeOfferStateResult StartWelcome(PlayerProfile& profile, int requestedVersion, DateTime now) {
    const int contract = requestedVersion == FixedV3Version ? FixedV3Version : FixedV2Version;
    // Checked before the refusals, so a buyer still gets the purchased state after buying the
    // ascension offer as well.
    if (profile.welcomeOfferPurchased) return PurchasedWelcome(profile, contract, now);
    if (profile.ruvavirAscensionOfferPurchased) {
        return Refused(WelcomeTerms(contract), "sequence_complete",
                       "A later package in this sequence was already purchased");
    }
    if (!profile.tutorialComplete || profile.playerLevel < WelcomeMinimumLevel) {
        return Refused(WelcomeTerms(contract), "not_eligible", "Welcome offer is not available yet");
    }
    return OpenWelcome(profile, contract, now);
}

RuvavirAscensionOfferStateResult StartAscension(PlayerProfile& profile, int requestedVersion, DateTime now) {
    const int contract = AscensionContract(profile, requestedVersion);
    // Comes before eligibility, because the bought stars may already have ended the player's use
    // for the offer.
    if (profile.ruvavirAscensionOfferPurchased) return PurchasedAscension(profile, contract, now);
    if (!IsEligibleForAscension(profile, contract)) {
        return Refused(AscensionTerms(profile, contract), "not_eligible",
                       "Ruvavir Ascension offer is not available yet");
    }
    return OpenAscension(profile, contract, now);
}

}  // namespace qv::SequentialOfferRules
