// The welcome offer and the hero-ascension offer on the server: their starts, and the hero choices, whose answers
// must name the request and be confirmed by the trusted profile before they are passed on.
#include <algorithm>
#include <array>

#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "core/records/offer_records.h"
#include "offers/ruvavir_ascension_offer_manager.h"

namespace qv {
namespace {

using request_frame::Failure;

constexpr int kOfferStartLimitMs = 10'000;
constexpr int kHeroChoiceLimitMs = 15'000;
constexpr std::array<std::string_view, 3> kWelcomeHeroChoices = {"Divov", "Ruvo", "Ruvavir"};

// Exact, case-sensitive match: "Ruvo" passes, "ruvo" does not.
bool IsWelcomeHeroChoice(std::string_view heroId) {
    return std::ranges::find(kWelcomeHeroChoices, heroId) != kWelcomeHeroChoices.end();
}

// The texts and checks that tell the two offers' hero choices apart.
template <class Result>
struct HeroChoice {
    // The three failure texts serve three stages: invalid before the call, interrupted when it
    // breaks off, unverified when its answer does not fit the request.
    const char* functionName;
    const char* label;
    const char* invalid;
    const char* interrupted;
    const char* unverified;
    bool (*isValidHero)(std::string_view heroId);
    // Plain function pointers, so the lambdas passed for them may not capture anything; snapshot
    // and hero arrive as arguments. This one decides whether the profile shows the choice as made.
    bool (*confirms)(const TrustedProfileSnapshot& snapshot, const std::string& heroId);
};

// The ids are those of the request, not of the answer. IsVerifiedChoice relies on this: a failure
// made on the client names the right request id and so passes through with its own code.
template <class Result>
Result ChoiceFailure(const std::string& requestId, const std::string& heroId, std::string code, std::string message) {
    auto result = Failure<Result>(std::move(code), std::move(message));
    result.requestId = requestId;
    result.heroId = heroId;
    return result;
}

// Decides whether an answer may reach the caller. A failure needs the matching request id or must
// be a lock; a success needs matching request and hero ids and a successful profile that confirms
// the hero. Asked for "Ruvo", a success that names "Divov" is therefore rejected.
template <class Result>
bool IsVerifiedChoice(const HeroChoice<Result>& choice, const Result& answer, const std::string& requestId,
                      const std::string& heroId) {
    if (!answer.success) {
        // A locked choice names the choice made earlier, under its own request id.
        if ((answer.errorCode == "choice_locked" || answer.errorCode == "choice_request_locked") &&
            choice.isValidHero(answer.heroId) && PlayFabBackend::IsReferralRequestId(answer.requestId)) {
            return true;
        }
        // Only the request id is compared, so a failure without a hero or profile still gets
        // through.
        return answer.requestId == requestId;
    }
    return answer.requestId == requestId && answer.heroId == heroId && answer.trustedProfile &&
           answer.trustedProfile->success && choice.confirms(*answer.trustedProfile, heroId);
}

}  // namespace

// Shared by both claims: checks the request, calls the server, then lets the answer through only
// if IsVerifiedChoice accepts it.
template <class Result, class Request>
static Task<Result> ClaimHeroChoice(PlayFabBackend& backend, HeroChoice<Result> choice, Request request) {
    const std::string requestId = request.requestId;
    const std::string heroId = request.heroId;
    // The request is checked before the sign-in, so a malformed one gives invalid_request even
    // when no player is authenticated.
    if (!choice.isValidHero(heroId) || !PlayFabBackend::IsReferralRequestId(requestId))
        co_return ChoiceFailure<Result>(requestId, heroId, "invalid_request", choice.invalid);
    if (!backend.IsAuthenticated())
        co_return ChoiceFailure<Result>(requestId, heroId, "not_authenticated", "Player is not authenticated");
    const Result answer = co_await request_frame::CallFunction<Result>(
        backend,
        {
            .functionName = choice.functionName,
            .parameter = Json::Object({{"heroId", heroId}, {"requestId", requestId}}),
            .requestId = requestId,
            .failureFactory = [=] { return ChoiceFailure<Result>(requestId, heroId, "retryable", choice.interrupted); },
            .timeoutMs = kHeroChoiceLimitMs,
            .label = choice.label,
            .generatePlayStreamEvent = true,
            .detailedFailureFactory =
                [=](std::string code, std::string message) {
                    return ChoiceFailure<Result>(requestId, heroId, std::move(code), std::move(message));
                },
            .waitForOptimisticUpgrades = true,
        });
    if (IsVerifiedChoice(choice, answer, requestId, heroId)) co_return answer;
    // Replaces the whole answer, its error code included, so that the caller cannot act on a
    // choice that belongs to another request or is not in the profile yet.
    co_return ChoiceFailure<Result>(requestId, heroId, "choice_identity_mismatch", choice.unverified);
}

// Not a coroutine: it hands back the call's own task, or a finished one when nobody is signed in.
// Unlike the hero choices, the answer goes to the caller without a further check here.
template <class Result>
static Task<Result> StartOffer(PlayFabBackend& backend, const char* functionName, const char* label,
                               const char* interrupted, Json parameter) {
    if (!backend.IsAuthenticated())
        return FromResult(Failure<Result>("not_authenticated", "Player is not authenticated"));
    return request_frame::CallFunction<Result>(
        backend, {
                     .functionName = functionName,
                     .parameter = std::move(parameter),
                     .failureFactory = [interrupted] { return Failure<Result>("retryable", interrupted); },
                     .timeoutMs = kOfferStartLimitMs,
                     .label = label,
                     .generatePlayStreamEvent = false,
                     .detailedFailureFactory =
                         [](std::string code, std::string message) {
                             return Failure<Result>(std::move(code), std::move(message));
                         },
                     .waitForOptimisticUpgrades = false,
                 });
}

Task<WelcomeOfferStateResult> PlayFabBackend::StartWelcomeOffer(int welcomeChoiceVersion) {
    return StartOffer<WelcomeOfferStateResult>(*this, "StartWelcomeOffer", "Welcome offer",
                                               "Welcome offer verification was interrupted",
                                               Json::Object({{"welcomeChoiceVersion", welcomeChoiceVersion}}));
}

Task<RuvavirAscensionOfferStateResult> PlayFabBackend::StartRuvavirAscensionOffer(int ruvavirAscensionChoiceVersion) {
    return StartOffer<RuvavirAscensionOfferStateResult>(
        *this, "StartRuvavirAscensionOffer", "Ruvavir Ascension offer",
        "Ruvavir Ascension offer verification was interrupted",
        Json::Object({{"ruvavirAscensionChoiceVersion", ruvavirAscensionChoiceVersion}}));
}

Task<WelcomeHeroChoiceResult> PlayFabBackend::ClaimWelcomeHeroChoice(WelcomeHeroChoiceRequest request) {
    // Filled by position, so the order must follow HeroChoice's fields. The first five are all C
    // strings, and two swapped ones would still compile.
    return ClaimHeroChoice<WelcomeHeroChoiceResult>(
        *this,
        {"ClaimWelcomeHeroChoice", "Welcome hero choice", "Welcome hero choice is invalid",
         "Welcome hero choice was interrupted", "Welcome hero choice response could not be verified",
         &IsWelcomeHeroChoice,
         [](const TrustedProfileSnapshot& snapshot, const std::string& heroId) {
             // Both halves are needed: a snapshot that names the hero while the choice is still
             // pending does not confirm it.
             return !snapshot.welcomeHeroChoicePending && snapshot.welcomeHeroChoiceHeroId == heroId;
         }},
        std::move(request));
}

Task<RuvavirAscensionHeroChoiceResult> PlayFabBackend::ClaimRuvavirAscensionHeroChoice(
    RuvavirAscensionHeroChoiceRequest request) {
    // Here the manager of the offer decides which heroes are valid, not the list at the top, which
    // serves the welcome offer alone.
    return ClaimHeroChoice<RuvavirAscensionHeroChoiceResult>(
        *this,
        {"ClaimRuvavirAscensionHeroChoice", "Ascension hero choice", "Ascension hero choice is invalid",
         "Ascension hero choice was interrupted", "Ascension hero choice response could not be verified",
         &RuvavirAscensionOfferManager::IsValidHeroChoice,
         [](const TrustedProfileSnapshot& snapshot, const std::string& heroId) {
             return !snapshot.ruvavirAscensionHeroChoicePending && snapshot.ruvavirAscensionHeroChoiceHeroId == heroId;
         }},
        std::move(request));
}

}  // namespace qv
