// The purchase windows of the welcome offer and the hero-ascension offer. Contract 1 let the buyer choose a hero;
// contracts 2 and 3 sell a fixed one with a guaranteed number of stars.
#include "backend/offline/local_mock_backend.h"
#include "backend/offline/local_profile_store.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "core/records/offer_records.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/welcome_offer_manager.h"

namespace qv {
namespace {

constexpr int kChoiceVersion = 1;
constexpr int WELCOME_FIXED_V2_VERSION = 2;
constexpr int WELCOME_FIXED_V2_STAR_FLOOR = 3;
constexpr int WELCOME_FIXED_V3_VERSION = 3;
constexpr int WELCOME_FIXED_V3_STAR_FLOOR = 2;
constexpr int ASCENSION_FIXED_V2_VERSION = 2;
constexpr int ASCENSION_FIXED_V2_STAR_FLOOR = 6;
constexpr int ASCENSION_FIXED_V3_VERSION = 3;
constexpr int ASCENSION_FIXED_V3_STAR_FLOOR = 4;
constexpr int kWelcomeMinimumLevel = 3;

int WelcomeStarFloor(int contract) {
    if (contract == WELCOME_FIXED_V2_VERSION) return WELCOME_FIXED_V2_STAR_FLOOR;
    return contract == WELCOME_FIXED_V3_VERSION ? WELCOME_FIXED_V3_STAR_FLOOR : 0;
}

int AscensionStarFloor(int contract) {
    if (contract == ASCENSION_FIXED_V2_VERSION) return ASCENSION_FIXED_V2_STAR_FLOOR;
    return contract == ASCENSION_FIXED_V3_VERSION ? ASCENSION_FIXED_V3_STAR_FLOOR : 0;
}

int PositiveOr(int value, int fallback) { return value > 0 ? value : fallback; }

// The window starts the first time that it is asked for.
DateTime StartOnce(std::string& startUtc, DateTime now) {
    if (const std::optional<DateTime> start = DateTime::Parse(startUtc)) return *start;
    startUtc = now.ToIso();
    return now;
}

template <class State>
State Refused(State state, const char* code, const char* message) {
    state.errorCode = code;
    state.errorMessage = message;
    return state;
}

WelcomeOfferStateResult WelcomeTerms(int contract) {
    return {.choiceVersion = contract,
            .welcomeChoiceVersion = contract,
            .welcomeHeroChoiceHeroId = WelcomeOfferManager::kFixedHero,
            .welcomeHeroStarFloor = WelcomeStarFloor(contract)};
}

WelcomeOfferStateResult PurchasedWelcome(const PlayerProfile& profile, int requested) {
    const int fallback = profile.welcomeHeroChoicePending ? kChoiceVersion : requested;
    WelcomeOfferStateResult state = WelcomeTerms(PositiveOr(profile.welcomeOfferContractVersion, fallback));
    state.success = state.purchased = true;
    state.serverUtcMs = Clock::UtcNow().UnixMilliseconds();
    state.welcomeHeroChoicePending = profile.welcomeHeroChoicePending;
    state.welcomeHeroChoiceHeroId = profile.welcomeHeroChoiceHeroId;
    state.welcomeHeroStarFloor = PositiveOr(profile.welcomeHeroStarFloor, state.welcomeHeroStarFloor);
    return state;
}

// When its window closes, contract 2 moves to the store and contract 3 is gone.
WelcomeOfferStateResult OpenWelcome(PlayerProfile& profile, int contract) {
    const bool expires = contract == WELCOME_FIXED_V3_VERSION;
    const DateTime now = Clock::UtcNow();
    const DateTime start = StartOnce(expires ? profile.welcomeOfferV3StartUtc : profile.welcomeOfferStartUtc, now);
    const DateTime end = start + WelcomeOfferManager::PromoWindow;
    const bool open = now < end;
    profile.welcomeOfferContractVersion = contract;
    profile.welcomeHeroStarFloor = WelcomeStarFloor(contract);
    LocalProfileStore::Save(profile);

    WelcomeOfferStateResult state = WelcomeTerms(contract);
    state.success = true;
    state.serverUtcMs = now.UnixMilliseconds();
    state.active = open || !expires;
    state.promotionActive = state.mainMenuActive = open;
    state.storeAvailable = expires ? open : !open;
    state.startUtc = start.ToIso();
    state.expiresUtc = end.ToIso();
    return state.active ? state : Refused(state, "offer_expired", "Welcome Pack purchase window has expired");
}

RuvavirAscensionOfferStateResult AscensionTerms(const PlayerProfile& profile, int contract) {
    const int floor = AscensionStarFloor(contract);
    return {.choiceVersion = contract,
            .ruvavirAscensionChoiceVersion = contract,
            .ruvavirStars = profile.GetHeroStars(WelcomeOfferManager::kFixedHero),
            .ruvavirAscensionHeroChoiceHeroId = floor > 0 ? WelcomeOfferManager::kFixedHero : "",
            .ruvavirAscensionHeroStarFloor = floor};
}

// A player whose welcome offer was the hero choice gets the choice here too.
int AscensionContract(const PlayerProfile& profile, int requested) {
    if (WelcomeStarFloor(profile.welcomeOfferContractVersion) == 0 &&
        !WelcomeOfferManager::IsFixedHero(profile.welcomeHeroChoiceHeroId)) {
        return kChoiceVersion;
    }
    return requested == ASCENSION_FIXED_V3_VERSION ? requested : ASCENSION_FIXED_V2_VERSION;
}

bool IsEligibleForAscension(const PlayerProfile& profile, int contract) {
    using Offer = RuvavirAscensionOfferManager;
    const bool followsWelcome =
        contract == ASCENSION_FIXED_V3_VERSION && WelcomeOfferManager::IsCurrentOfferPurchasedOrExpired(profile);
    const bool hasReachedIt =
        profile.playerLevel >= Offer::RequiredLevel && profile.tutorialComplete && Offer::IsWelcomeResolved(profile);
    const bool hasUseForIt = contract == kChoiceVersion
                                 ? Offer::HasSelectableHeroChoice(profile)
                                 : profile.GetHeroStars(WelcomeOfferManager::kFixedHero) < AscensionStarFloor(contract);
    return (followsWelcome || hasReachedIt) && hasUseForIt;
}

RuvavirAscensionOfferStateResult PurchasedAscension(const PlayerProfile& profile, int contract) {
    auto state = AscensionTerms(profile, PositiveOr(profile.ruvavirAscensionOfferContractVersion, contract));
    state.success = state.purchased = true;
    state.serverUtcMs = Clock::UtcNow().UnixMilliseconds();
    state.ruvavirAscensionHeroChoicePending = profile.ruvavirAscensionHeroChoicePending;
    state.ruvavirAscensionHeroChoiceHeroId = profile.ruvavirAscensionHeroChoiceHeroId;
    state.ruvavirAscensionHeroStarFloor =
        PositiveOr(profile.ruvavirAscensionHeroStarFloor, state.ruvavirAscensionHeroStarFloor);
    return state;
}

// Contract 3 is permanent; the others are promoted for a while and then move to the store.
RuvavirAscensionOfferStateResult OpenAscension(PlayerProfile& profile, int contract) {
    const bool permanent = contract == ASCENSION_FIXED_V3_VERSION;
    const DateTime now = Clock::UtcNow();
    const DateTime start = StartOnce(profile.ruvavirAscensionOfferStartUtc, now);
    const DateTime end = start + RuvavirAscensionOfferManager::PromoWindow;
    profile.ruvavirAscensionOfferContractVersion = contract;
    profile.ruvavirAscensionHeroStarFloor = AscensionStarFloor(contract);
    LocalProfileStore::Save(profile);

    RuvavirAscensionOfferStateResult state = AscensionTerms(profile, contract);
    state.success = state.eligible = state.active = true;
    state.serverUtcMs = now.UnixMilliseconds();
    state.promotionActive = !permanent && now < end;
    state.mainMenuActive = state.promotionActive || permanent;
    state.storeAvailable = !state.promotionActive;
    state.startUtc = start.ToIso();
    if (!permanent) state.expiresUtc = end.ToIso();
    return state;
}

}  // namespace

Task<WelcomeOfferStateResult> LocalMockBackend::StartWelcomeOffer(int welcomeChoiceVersion) {
    const int contract =
        welcomeChoiceVersion == WELCOME_FIXED_V3_VERSION ? WELCOME_FIXED_V3_VERSION : WELCOME_FIXED_V2_VERSION;
    const std::shared_ptr<PlayerProfile> profile = ActiveProfile();
    if (profile->welcomeOfferPurchased) return FromResult(PurchasedWelcome(*profile, contract));
    if (profile->ruvavirAscensionOfferPurchased) {
        return FromResult(Refused(WelcomeTerms(contract), "sequence_complete",
                                  "A later package in this sequence was already purchased"));
    }
    if (!profile->tutorialComplete || profile->playerLevel < kWelcomeMinimumLevel) {
        return FromResult(Refused(WelcomeTerms(contract), "not_eligible", "Welcome offer is not available yet"));
    }
    return FromResult(OpenWelcome(*profile, contract));
}

Task<RuvavirAscensionOfferStateResult> LocalMockBackend::StartRuvavirAscensionOffer(int ruvavirAscensionChoiceVersion) {
    const std::shared_ptr<PlayerProfile> profile = ActiveProfile();
    const int contract = AscensionContract(*profile, ruvavirAscensionChoiceVersion);
    if (profile->ruvavirAscensionOfferPurchased) return FromResult(PurchasedAscension(*profile, contract));
    if (!IsEligibleForAscension(*profile, contract)) {
        return FromResult(Refused(AscensionTerms(*profile, contract), "not_eligible",
                                  "Ruvavir Ascension offer is not available yet"));
    }
    return FromResult(OpenAscension(*profile, contract));
}

}  // namespace qv
