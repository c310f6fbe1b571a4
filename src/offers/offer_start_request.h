// The start of a one-time offer with the backend, as both sequential offers make it: one request at a time for an
// account, callers of the same account sharing it, and the contract version that the answer confirmed, for whom.
#pragma once

#include <optional>
#include <string>

#include "backend/backend_service.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "engine/async/task.h"
#include "offers/sequential_offer_account_fence.h"

namespace qv {

struct OfferStartState {
    std::optional<Task<bool>> task;
    std::optional<SequentialOfferOperationContext> owner;
    std::string verifiedPlayerId;
    int verifiedVersion = -1;

    bool IsVerifiedFor(const PlayerProfile& profile, int version) const {
        return !IsBlank(profile.playerId) && verifiedPlayerId == Trim(profile.playerId) && verifiedVersion == version;
    }
};

template <class Answer>
struct OfferStartTerms {
    const char* logPrefix;  // "[WelcomeOffer]"
    Task<Answer> (IBackendService::*start)(int);
    int requestedVersion;
    int (*expectedVersion)(const PlayerProfile& profile);
    // Takes over the backend's terms; true when the offer is open for this player.
    bool (*apply)(PlayerProfile& profile, const Answer& answer);
};

template <class Answer>
Task<bool> StartOfferFromBackend(OfferStartTerms<Answer> terms, SequentialOfferOperationContext context,
                                 OfferStartState* state) {
    using SequentialOfferAccountFence::IsCurrent;
    if (!IsCurrent(context, false)) co_return false;
    Answer answer;
    try {
        answer = co_await ((*context.fence.backend).*terms.start)(terms.requestedVersion);
    } catch (const std::exception& fault) {
        if (IsCurrent(context, false))
            Log::Warning("{} Trusted start request failed: {}", terms.logPrefix, fault.what());
        co_return false;
    }
    if (!IsCurrent(context, false)) co_return false;
    if (!answer.success) {
        Log::Warning("{} Could not verify the trusted offer: {}", terms.logPrefix,
                     OrElse(answer.errorMessage, "No backend response"));
        co_return false;
    }
    PlayerProfile& profile = *context.fence.profile;
    profile.CaptureTrustedServerUtc(answer.serverUtcMs);
    const int expected = terms.expectedVersion(profile);
    state->verifiedPlayerId = Trim(context.fence.playerId);
    state->verifiedVersion = answer.choiceVersion;
    if (answer.choiceVersion != expected) {
        Log::Warning("{} Purchase blocked: backend offer contract is {}, expected {}.", terms.logPrefix,
                     answer.choiceVersion, expected);
        co_return false;
    }
    co_return terms.apply(profile, answer);
}

// Starts the offer for the profile's account, or joins the start that runs for it.
template <class Answer>
Task<bool> EnsureOfferStarted(OfferStartState& state, const OfferStartTerms<Answer>& terms,
                              const std::shared_ptr<PlayerProfile>& profile) {
    const auto context = SequentialOfferAccountFence::TryCapture(profile, false);
    if (!context) return FromResult(false);
    if (state.task && state.task->IsRunning() && state.owner &&
        SequentialOfferAccountFence::SameOwner(*state.owner, *context))
        return *state.task;
    state.owner = context;
    state.task = StartOfferFromBackend(terms, *context, &state);
    return *state.task;
}

}  // namespace qv
