// Summons, roulette spins, the essence exchange and the two refills: currencies spent on an outcome that the server
// rolls and applies. The answer comes back as the server sent it, with its trusted profile in it.
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "core/records/arena_records.h"
#include "core/records/roulette_records.h"
#include "core/records/summon_records.h"
#include "core/records/upgrade_records.h"

namespace qv {
namespace {

using request_frame::Failure;
using request_frame::kRewardSyncingMessage;

// Limit for one call made through SendSpending. The essence catalog does not go that way and sets
// its own limit of 12 seconds.
constexpr int kSpendLimitMs = 15'000;

// What tells one spending request from another.
template <class Result>
struct Spending {
    // The requests below fill these fields by position. The first four are all const char*, so
    // swapping two of them still compiles and merely sends the wrong text. The pointers are kept,
    // not the text, so the text must outlive the call; string literals do.
    const char* functionName;
    // Names the request while it waits for instant claims. It is separate from `label`, which goes
    // with the call itself: the essence exchange waits as "Orrery exchange" but is sent as "Orrery
    // Essence exchange".
    const char* waitLabel;
    const char* label;
    const char* interrupted;
    bool fillsEmptyFailures;            // an empty code is "retryable" and an empty message `interrupted`
    // Runs after the request object is gone, so the function stored here must own copies of the
    // fields it writes.
    std::function<void(Result&)> copy;  // the request's fields that every failure carries
};

// Builds the failure from a code and message that arrive with it. Defaults go in first and the
// request's fields last, so that a caller can match the failure to its request. With both texts
// empty, a roulette spin fails as "retryable" with "Roulette request was interrupted", while a
// summon, whose flag is false, passes both on empty.
template <class Result>
Result SpendingFailure(const Spending<Result>& spending, std::string code, std::string message) {
    if (spending.fillsEmptyFailures) {
        code = request_frame::OrRetryable(std::move(code));
        message = request_frame::Or(std::move(message), spending.interrupted);
    }
    Result result = Failure<Result>(std::move(code), std::move(message));
    spending.copy(result);
    return result;
}

}  // namespace

// The caller has checked the request; this waits for instant claims and sends it.
template <class Result>
static Task<Result> SendSpending(PlayFabBackend& backend, Spending<Result> spending, Json parameter,
                                 std::string requestId) {
    // A false answer ends the request here: nothing has been sent, and the failure still carries
    // the request's fields. The backend is held by reference across this wait, so it must outlive
    // the task.
    if (!co_await backend.WaitForInstantClaimSettlement(spending.waitLabel)) {
        Result result = Failure<Result>("reward_syncing", kRewardSyncingMessage);
        spending.copy(result);
        co_return result;
    }
    co_return co_await request_frame::CallFunction<Result>(
        backend, {
                     .functionName = spending.functionName,
                     .parameter = std::move(parameter),
                     .requestId = std::move(requestId),
                     .failureFactory =
                         [spending] {
                             // This path has no code or message to start from, so it gives
                             // "retryable" whatever `fillsEmptyFailures` says. The lambda captures
                             // `spending` by value and so does not depend on this coroutine's own
                             // copy.
                             Result result = Failure<Result>("retryable", spending.interrupted);
                             spending.copy(result);
                             return result;
                         },
                     .timeoutMs = kSpendLimitMs,
                     .label = spending.label,
                     .generatePlayStreamEvent = true,
                     .detailedFailureFactory =
                         [spending](std::string code, std::string message) {
                             return SpendingFailure(spending, std::move(code), std::move(message));
                         },
                     .waitForOptimisticUpgrades = true,
                 });
}

// Not a coroutine itself: it checks the request, then returns either a finished refusal or the
// task of SendSpending. Pull counts other than 1 and 10 are refused, so 5 gets "invalid_request"
// without a call.
Task<SummonResult> PlayFabBackend::RequestSummon(SummonRequest request) {
    if (request.requestId.empty() || (request.pullCount != 1 && request.pullCount != 10)) {
        auto refused = Failure<SummonResult>("invalid_request", "Invalid summon request");
        // The function that copies the id into failures is made further down, so the refusal needs
        // the id set by hand.
        refused.requestId = request.requestId;
        return FromResult(std::move(refused));
    }
    // The function names the banner "bannerId".
    Json parameter = Json::Object(
        {{"bannerId", request.summonBannerId}, {"pullCount", request.pullCount}, {"requestId", request.requestId}});
    // The false here keeps empty codes and messages as they came; the other requests that go
    // through SendSpending pass true.
    return SendSpending<SummonResult>(*this,
                                      {"RequestSummon", "Summon", "Summon", "Summon was interrupted", false,
                                       [id = request.requestId](SummonResult& result) { result.requestId = id; }},
                                      std::move(parameter), request.requestId);
}

Task<RouletteSpinResult> PlayFabBackend::RequestRouletteSpin(RouletteSpinRequest request) {
    // A spin needs both an id and a stake. This refusal is returned before the copying function
    // exists, so neither field is copied into it.
    if (request.requestId.empty() || request.stake.empty())
        return FromResult(Failure<RouletteSpinResult>("invalid_request", "Invalid roulette request"));
    return SendSpending<RouletteSpinResult>(
        *this,
        {"RequestRouletteSpin", "Roulette", "Roulette", "Roulette request was interrupted", true,
         [id = request.requestId, stake = request.stake](RouletteSpinResult& result) {
             result.requestId = id;
             result.stake = stake;
         }},
        ToJson(request), request.requestId);
}

// Reads the offers and spends nothing, so it skips SendSpending: there is no wait for instant
// claims, no request id and no PlayStream event. It still waits for optimistic upgrades, as the
// spending calls do.
Task<OrreryEssenceCatalogResult> PlayFabBackend::GetOrreryEssenceCatalog() {
    return request_frame::CallFunction<OrreryEssenceCatalogResult>(
        *this, {
                   .functionName = "GetOrreryEssenceCatalog",
                   .parameter = Json::Object(),
                   .failureFactory =
                       [] {
                           return Failure<OrreryEssenceCatalogResult>("retryable",
                                                                      "Orrery Essence catalog request was interrupted");
                       },
                   .timeoutMs = 12'000,
                   .label = "Orrery Essence catalog",
                   .generatePlayStreamEvent = false,
                   .waitForOptimisticUpgrades = true,
               });
}

Task<OrreryEssenceExchangeResult> PlayFabBackend::ExchangeOrreryEssence(OrreryEssenceExchangeRequest request) {
    // Both ids are required, since the offer id tells the server what to exchange and failures
    // repeat it next to the request id.
    if (request.requestId.empty() || request.offerId.empty()) {
        return FromResult(
            Failure<OrreryEssenceExchangeResult>("invalid_request", "Invalid Orrery Essence exchange request"));
    }
    return SendSpending<OrreryEssenceExchangeResult>(
        *this,
        {"ExchangeOrreryEssence", "Orrery exchange", "Orrery Essence exchange",
         "Orrery Essence exchange was interrupted", true,
         [id = request.requestId, offer = request.offerId](OrreryEssenceExchangeResult& result) {
             result.requestId = id;
             result.offerId = offer;
         }},
        ToJson(request), request.requestId);
}

Task<EnergyRefillResult> PlayFabBackend::RequestEnergyRefill(EnergyRefillRequest request) {
    if (request.requestId.empty())
        return FromResult(Failure<EnergyRefillResult>("invalid_request", "Invalid energy refill request"));
    // The request id is the one field that failures copy back. It is also passed on its own,
    // beside the full request in the parameter.
    return SendSpending<EnergyRefillResult>(
        *this,
        {"RequestEnergyRefill", "Energy refill", "Energy refill", "Energy refill was interrupted", true,
         [id = request.requestId](EnergyRefillResult& result) { result.requestId = id; }},
        ToJson(request), request.requestId);
}

Task<ArenaRefillResult> PlayFabBackend::RequestArenaAttemptRefill(ArenaRefillRequest request) {
    // Like the energy refill, this needs nothing but a request id; an empty one is refused before
    // the wait for claims.
    if (request.requestId.empty())
        return FromResult(Failure<ArenaRefillResult>("invalid_request", "Invalid arena refill request"));
    return SendSpending<ArenaRefillResult>(
        *this,
        {"RequestArenaAttemptRefill", "Arena refill", "Arena refill", "Arena refill was interrupted", true,
         [id = request.requestId](ArenaRefillResult& result) { result.requestId = id; }},
        ToJson(request), request.requestId);
}

}  // namespace qv
