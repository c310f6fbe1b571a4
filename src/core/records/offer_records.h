// Requests and results of the welcome offer and the hero-ascension offer.
#pragma once

#include "base/record.h"
#include "core/profile/trusted_profile_snapshot.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qv {

// The four availability flags are separate values, and the record derives none of them from
// another. Read the one for the place being drawn instead of inferring it from active.
struct WelcomeOfferStateResult {
    bool success = false;
    int64_t serverUtcMs = 0;  // server time in Unix milliseconds
    int choiceVersion = 0;
    int welcomeChoiceVersion = 0;
    bool active = false;
    bool promotionActive = false;
    bool mainMenuActive = false;
    bool storeAvailable = false;
    bool purchased = false;
    bool welcomeHeroChoicePending = false;
    std::string welcomeHeroChoiceHeroId;
    int welcomeHeroStarFloor = 0;
    // Start and expiry are text while serverUtcMs is a number, so they must be parsed before a
    // remaining time can be worked out.
    std::string startUtc;
    std::string expiresUtc;
    std::string errorCode;
    std::string errorMessage;

    QV_RECORD(success, serverUtcMs, choiceVersion, welcomeChoiceVersion, active, promotionActive, mainMenuActive,
              storeAvailable, purchased, welcomeHeroChoicePending, welcomeHeroChoiceHeroId, welcomeHeroStarFloor,
              startUtc, expiresUtc, errorCode, errorMessage)
};

// Repeats most of WelcomeOfferStateResult without sharing a base, so a change to the common fields
// has to be made in both. It adds eligible and ruvavirStars, which the welcome offer lacks.
struct RuvavirAscensionOfferStateResult {
    bool success = false;
    int64_t serverUtcMs = 0;
    int choiceVersion = 0;
    int ruvavirAscensionChoiceVersion = 0;
    bool active = false;
    bool promotionActive = false;
    bool mainMenuActive = false;
    bool storeAvailable = false;
    bool eligible = false;
    bool purchased = false;
    std::string startUtc;
    std::string expiresUtc;
    int ruvavirStars = 0;
    bool ruvavirAscensionHeroChoicePending = false;
    std::string ruvavirAscensionHeroChoiceHeroId;
    int ruvavirAscensionHeroStarFloor = 0;
    std::string errorCode;
    std::string errorMessage;

    QV_RECORD(success, serverUtcMs, choiceVersion, ruvavirAscensionChoiceVersion, active, promotionActive,
              mainMenuActive, storeAvailable, eligible, purchased, startUtc, expiresUtc, ruvavirStars,
              ruvavirAscensionHeroChoicePending, ruvavirAscensionHeroChoiceHeroId, ruvavirAscensionHeroStarFloor,
              errorCode, errorMessage)
};

// The claim of a bought offer's hero choice, the same for both offers.
struct OfferHeroChoiceRequest {
    // The request doesn't say which offer it is for, so the caller has to send it to the right
    // one. The names for the two offers below are aliases of one type: the compiler won't catch a
    // mix-up, and overloads that differ only in those names would clash.
    std::string heroId;
    std::string requestId;

    QV_RECORD(heroId, requestId)
};

struct OfferHeroChoiceResult {
    bool success = false;
    bool alreadyProcessed = false;
    std::string requestId;
    std::string heroId;
    // Reported separately from shardsGranted, so show what the two fields say instead of
    // concluding one from the other.
    bool heroUnlocked = false;
    int shardsGranted = 0;
    // Null when the answer brings no snapshot, so test it before applying the profile.
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
    std::string errorCode;
    std::string errorMessage;

    QV_RECORD(success, alreadyProcessed, requestId, heroId, heroUnlocked, shardsGranted, trustedProfile, errorCode,
              errorMessage)
};

using WelcomeHeroChoiceRequest = OfferHeroChoiceRequest;
using WelcomeHeroChoiceResult = OfferHeroChoiceResult;
using RuvavirAscensionHeroChoiceRequest = OfferHeroChoiceRequest;
using RuvavirAscensionHeroChoiceResult = OfferHeroChoiceResult;

}  // namespace qv
