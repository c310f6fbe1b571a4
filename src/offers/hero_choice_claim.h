// The claim of the hero that a buyer of the oldest welcome or hero-ascension pack still has to choose. Both offers
// claim alike: the request id is journalled per owner before it is sent, so that a retry after a crash sends the same
// one, and a confirmed choice clears the journal and tells the listeners.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/event.h"
#include "base/log.h"
#include "base/random.h"
#include "core/profile/player_profile.h"
#include "core/records/offer_records.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/async/task.h"
#include "offers/rules/hero_choice_rules.h"
#include "offers/rules/sequential_offer_rules.h"
#include "offers/sequential_offer_account_fence.h"

namespace qv {

struct ShopItemData;

struct HeroChoiceClaimTerms {
    const char* logPrefix;        // "[WelcomeOffer]"
    const char* ownerPrefix;      // hashed with the player id into the journal's owner
    const char* requestPrefix;    // journal key of the pending request id
    const char* heroPrefix;       // journal key of the hero it is for
    const char* requestIdPrefix;  // of a new request id
    const char* claimedEvent;
    const char* selectionPrefix = nullptr;  // journal key of the hero last selected in the popup, when kept
};

namespace HeroChoiceClaim {

std::string OwnerKey(const HeroChoiceClaimTerms& terms, const PlayerProfile& profile);
std::string LockedHero(const HeroChoiceClaimTerms& terms, const PlayerProfile& profile);
std::string GetOrCreateRequestId(const HeroChoiceClaimTerms& terms, const PlayerProfile& profile,
                                 const std::string& heroName);
void SaveRequest(const HeroChoiceClaimTerms& terms, const PlayerProfile& profile, const std::string& heroName,
                 const std::string& requestId);
void Clear(const HeroChoiceClaimTerms& terms, const PlayerProfile& profile);
std::string SavedSelection(const HeroChoiceClaimTerms& terms, const PlayerProfile& profile);
void SaveSelection(const HeroChoiceClaimTerms& terms, const PlayerProfile& profile, std::string_view heroName);
// The pack as its buyer sees it while the choice waits: named so, with no rewards and CLAIM for its price.
std::shared_ptr<ShopItemData> ClaimPresentation(const ShopItemData& offer, std::string displayName);

}  // namespace HeroChoiceClaim
}  // namespace qv

namespace qv::HeroChoiceClaim {

// What tells the two offers' claims apart.
template <class Result, class Request>
struct Flow {
    HeroChoiceClaimTerms terms;
    Task<Result> (IBackendService::*send)(Request);
    bool PlayerProfile::* pending;
    std::string PlayerProfile::* chosenHero;
    std::vector<std::string> lockCodes;
    std::vector<std::string> clearCodes;
    Event<>* resolved;
};

template <class Result>
Result Failure(std::string requestId, std::string heroId, std::string code, std::string message) {
    Result result{.requestId = std::move(requestId), .heroId = std::move(heroId)};
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return result;
}

template <class Result, class Request>
Result AccountChanged(const Request& request) {
    return Failure<Result>(request.requestId, request.heroId, "account_changed",
                           "The player account changed. Reopen the offer and try again.");
}

template <class Result, class Request>
void KeepJournal(const Flow<Result, Request>& flow, PlayerProfile& profile, const Result& answer) {
    const auto has = [](const std::vector<std::string>& codes, const std::string& code) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    if (has(flow.lockCodes, answer.errorCode) && SequentialOfferRules::IsValidHeroChoice(answer.heroId)) {
        profile.*flow.chosenHero = answer.heroId;
        Clear(flow.terms, profile);
        const bool reusable = HeroChoiceRules::IsValidRequestId(answer.requestId);
        SaveRequest(flow.terms, profile, answer.heroId,
                    reusable ? answer.requestId : flow.terms.requestIdPrefix + Guid::New());
    } else if (has(flow.clearCodes, answer.errorCode)) {
        Clear(flow.terms, profile);
    }
}

// Sends the claim of `heroName`, whose own checks the offer has made.
template <class Result, class Request>
Task<Result> Send(Flow<Result, Request> flow, std::shared_ptr<PlayerProfile> profile, std::string heroName) {
    const auto context = SequentialOfferAccountFence::TryCapture(profile, false);
    if (!context) {
        co_return Failure<Result>("", heroName, "account_context_unavailable",
                                  "The player account changed. Reopen the offer and try again.");
    }
    const Request request{.heroId = heroName, .requestId = GetOrCreateRequestId(flow.terms, *profile, heroName)};
    Result answer;
    try {
        answer = co_await ((*context->fence.backend).*flow.send)(request);
    } catch (const std::exception& fault) {
        if (!SequentialOfferAccountFence::IsCurrent(*context, false)) co_return AccountChanged<Result>(request);
        Log::Warning("{} Hero choice request failed: {}", flow.terms.logPrefix, fault.what());
        co_return Failure<Result>("", "", "request_failed", "Your choice could not be confirmed. Please try again.");
    }
    if (!SequentialOfferAccountFence::IsCurrent(*context, false)) co_return AccountChanged<Result>(request);
    if (!answer.success) {
        if (answer.errorCode.empty() && answer.errorMessage.empty()) {
            co_return Failure<Result>(request.requestId, request.heroId, "empty_response",
                                      "Your choice could not be confirmed. Please try again.");
        }
        KeepJournal(flow, *profile, answer);
        co_return answer;
    }
    if (answer.requestId != request.requestId || answer.heroId != request.heroId) {
        co_return Failure<Result>(request.requestId, request.heroId, "choice_identity_mismatch",
                                  "The hero choice response did not match this request.");
    }
    if (answer.trustedProfile && answer.trustedProfile->success) {
        OptimisticUpgradeCoordinator::ApplyCanonicalSnapshot(*profile, *answer.trustedProfile);
    } else if (GameServices::IsOffline()) {
        (*profile).*flow.pending = false;
        (*profile).*flow.chosenHero = answer.heroId.empty() ? heroName : answer.heroId;
    } else {
        co_return Failure<Result>(request.requestId, heroName, "trusted_profile_missing",
                                  "Your choice is confirmed and your profile is syncing.");
    }
    AnalyticsTracker::Track(flow.terms.claimedEvent, {{"schema_version", 1},
                                                      {"hero_id", answer.heroId.empty() ? heroName : answer.heroId},
                                                      {"hero_unlocked", answer.heroUnlocked},
                                                      {"shards_granted", answer.shardsGranted},
                                                      {"already_processed", answer.alreadyProcessed}});
    Clear(flow.terms, *profile);
    try {
        flow.resolved->RaiseOrThrow();
    } catch (const std::exception& fault) {
        Log::Warning("{} Hero choice listener failed: {}", flow.terms.logPrefix, fault.what());
    }
    co_return answer;
}

}  // namespace qv::HeroChoiceClaim
