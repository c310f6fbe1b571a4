// The referral program on the server: the player's program, binding to a referrer's code, the board of invited
// friends and the milestone claims. Every answer is read as one object.
#include <algorithm>
#include <cctype>

#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "core/records/referral_records.h"
#include "economy/optimistic_claim_coordinator.h"

namespace qv {
namespace {

using request_frame::Failure;

// Both limits are inclusive, since the check refuses with < and >: ids of 16 and 64 characters
// pass, 15 and 65 do not.
constexpr size_t kShortestRequestId = 16;
constexpr size_t kLongestRequestId = 64;
// Page sizes from 1 to 5 reach the server; a request for 6 is refused locally.
constexpr int kLargestBoardPage = 5;

// Empty text counts as blank too, because all_of over an empty range is true, so callers need no
// separate empty check. The cast matters: isspace is undefined for a negative char, which bytes
// above 127 can be where char is signed.
bool IsBlank(const std::string& text) {
    return std::ranges::all_of(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// Shared base of the four referral failures. Code and message both pass through the request_frame
// defaults before Failure builds the answer, so each caller adds only its own fields and names its
// own fallback text.
template <class Result>
Result Filled(std::string code, std::string message, const char* fallback) {
    return Failure<Result>(request_frame::OrRetryable(std::move(code)),
                           request_frame::Or(std::move(message), fallback));
}

}  // namespace

// Length is tested first, then each character against plain ASCII ranges, so the locale has no say
// in what passes. "abc-123" uses allowed characters but is refused for its 7 characters; a
// 20-character id with a dot in it is refused for the dot.
bool PlayFabBackend::IsReferralRequestId(std::string_view requestId) {
    if (requestId.size() < kShortestRequestId || requestId.size() > kLongestRequestId) return false;
    return std::ranges::all_of(requestId, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// The signature must stay (code, message): GetReferralProgramAsync passes this function's address
// as its detailed failure factory and also calls it from the plain one.
ReferralProgramResult PlayFabBackend::ReferralProgramFailure(std::string code, std::string message) {
    auto result = Filled<ReferralProgramResult>(std::move(code), std::move(message),
                                                "Referral information is temporarily unavailable.");
    // A failed read must not look like a running program, so both fields are set here whatever
    // Failure filled in.
    result.enabled = false;
    result.status = "unavailable";
    return result;
}

// The request id is echoed so that the caller can match the failure to its attempt and repeat it
// under the same id.
ReferralBindResult PlayFabBackend::ReferralBindFailure(std::string requestId, std::string code, std::string message) {
    auto result = Filled<ReferralBindResult>(std::move(code), std::move(message), "Referral binding was interrupted.");
    result.requestId = std::move(requestId);
    return result;
}

// As with the program read, a failed board is marked disabled and unavailable, and the address of
// this function serves as a factory, which fixes its parameters.
ReferralOverviewResult PlayFabBackend::ReferralOverviewFailure(std::string code, std::string message) {
    auto result = Filled<ReferralOverviewResult>(std::move(code), std::move(message),
                                                 "Referral progress is temporarily unavailable.");
    result.enabled = false;
    result.status = "unavailable";
    return result;
}

// Takes the whole request because three of its fields go back in the answer: the id, the invitee
// and the milestone. Together they tell the caller which claim on the board failed.
ReferralClaimResult PlayFabBackend::ReferralClaimFailure(const ReferralClaimRequest& request, std::string code,
                                                         std::string message) {
    auto result = Filled<ReferralClaimResult>(std::move(code), std::move(message),
                                              "Referral reward confirmation was interrupted.");
    result.requestId = request.requestId;
    result.inviteeReference = request.inviteeReference;
    result.milestoneId = request.milestoneId;
    return result;
}

// A plain read: it sends no request id, raises no PlayStream event and does not wait for
// optimistic upgrades.
Task<ReferralProgramResult> PlayFabBackend::GetReferralProgramAsync() {
    return request_frame::CallFunction<ReferralProgramResult>(
        *this,
        {
            .functionName = "GetReferralProgram",
            .parameter = Json::Object({{"schemaVersion", 1}}),
            .failureFactory =
                [] { return ReferralProgramFailure("retryable", "Referral information is temporarily unavailable."); },
            .timeoutMs = 12'000,
            .label = "Referral program",
            .generatePlayStreamEvent = false,
            .detailedFailureFactory = &ReferralProgramFailure,
            .waitForOptimisticUpgrades = false,
            .normalizeObjectResult = true,
        });
}

// Checks the request locally, then sends it once through CallFunction. This is no coroutine, so
// its parameter is gone once the task is returned; whatever the factories need later has to be
// captured by value.
Task<ReferralBindResult> PlayFabBackend::BindReferralAsync(ReferralBindRequest request) {
    if (request.schemaVersion != ReferralBindRequest::CurrentSchemaVersion || IsBlank(request.referralCode) ||
        !IsReferralRequestId(request.requestId)) {
        // FromResult wraps the refusal in a task, so callers await it just like a server answer.
        // The refused id is still echoed.
        return FromResult(ReferralBindFailure(request.requestId, "invalid_request", "Invalid referral request."));
    }
    // The two factories capture only this copy of the id, not the whole request.
    const std::string requestId = request.requestId;
    return request_frame::CallFunction<ReferralBindResult>(
        *this, {
                   .functionName = "BindReferral",
                   .parameter = ToJson(request),
                   .requestId = requestId,
                   .failureFactory =
                       [requestId] {
                           // The text asks for the same request again because a lost answer does
                           // not tell whether the binding was made. A repeat should therefore keep
                           // its request id.
                           return ReferralBindFailure(requestId, "retryable",
                                                      "Referral binding was interrupted. Retry the same request.");
                       },
                   .timeoutMs = 15'000,
                   .label = "Referral binding",
                   .generatePlayStreamEvent = true,
                   .detailedFailureFactory =
                       [requestId](std::string code, std::string message) {
                           return ReferralBindFailure(requestId, std::move(code), std::move(message));
                       },
                   .waitForOptimisticUpgrades = false,
                   .normalizeObjectResult = true,
               });
}

Task<ReferralOverviewResult> PlayFabBackend::GetReferralOverviewAsync(ReferralOverviewRequest request) {
    // The offset starts at 0 and the page size runs from 1 to 5. Offset 10 with size 5 passes;
    // offset 0 with size 0 does not.
    if (request.schemaVersion != 1 || request.offset < 0 || request.pageSize < 1 ||
        request.pageSize > kLargestBoardPage) {
        return FromResult(Failure<ReferralOverviewResult>("invalid_request", "Invalid referral page request."));
    }
    return request_frame::CallFunction<ReferralOverviewResult>(
        *this,
        {
            .functionName = "GetReferralOverview",
            .parameter = ToJson(request),
            .failureFactory =
                [] { return ReferralOverviewFailure("retryable", "Referral progress is temporarily unavailable."); },
            .timeoutMs = 15'000,
            .label = "Referral overview",
            .generatePlayStreamEvent = false,
            .detailedFailureFactory = &ReferralOverviewFailure,
            .waitForOptimisticUpgrades = false,
            .normalizeObjectResult = true,
        });
}

Task<ReferralClaimResult> PlayFabBackend::ClaimReferralMilestoneAsync(ReferralClaimRequest request) {
    // The id must meet the same form as for binding, and neither the invitee reference nor the
    // milestone may be blank. Whitespace alone is refused as well.
    if (request.schemaVersion != 1 || IsBlank(request.inviteeReference) || IsBlank(request.milestoneId) ||
        !IsReferralRequestId(request.requestId)) {
        return FromResult(ReferralClaimFailure(request, "invalid_request", "Invalid referral claim request."));
    }
    // A claim whose id belongs to the optimistic claim coordinator is sent without the wait for
    // optimistic upgrades; any other claim waits. The request is copied into the parameter and
    // both factories, not moved, because the later initialisers still read its id.
    return request_frame::CallFunction<ReferralClaimResult>(
        *this, {
                   .functionName = "ClaimReferralMilestone",
                   .parameter = ToJson(request),
                   .requestId = request.requestId,
                   .failureFactory =
                       [request] {
                           return ReferralClaimFailure(
                               request, "retryable",
                               "Referral reward confirmation was interrupted. Retry the same request.");
                       },
                   .timeoutMs = 18'000,
                   .label = "Referral milestone claim",
                   .generatePlayStreamEvent = true,
                   .detailedFailureFactory =
                       [request](std::string code, std::string message) {
                           return ReferralClaimFailure(request, std::move(code), std::move(message));
                       },
                   .waitForOptimisticUpgrades = !OptimisticClaimCoordinator::OwnsRequestId(request.requestId),
                   .normalizeObjectResult = true,
               });
}

}  // namespace qv
