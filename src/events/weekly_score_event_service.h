// The shape that the boss rush and the relic hunt share: a status and a claim shared per account while in flight,
// bounded pages of the board, and, offline, the profile's score submitted one at a time. `Traits` names the event's
// records, calendar, profile fields, backend operations and texts.
#pragma once

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "engine/async/gate.h"
#include "events/bounded_request.h"
#include "events/rules/weekly_event_order.h"

namespace qv {

// Status, leaderboard and claim calls first capture the current account as a context, answer with
// a failure when none is usable, and pass the backend's task to BoundedRequest with that context
// and a time limit. Offline, AddPoints raises the profile's score and starts SubmitScore, and a
// status request submits the stored score before asking the backend. SubmitScore passes through
// one gate, so submissions run in turn and can skip totals already accepted. The tasks in flight,
// the gate and the last accepted score live in one static State per `Traits`, matched to an
// account by comparing contexts.
template <class Traits>
class WeeklyScoreEventService {
public:
    using Status = typename Traits::Status;
    using ClaimResult = typename Traits::ClaimResult;
    using RequestContext = AccountFence;
    // Milliseconds. A score submission can use the limit twice, first at the gate and then at the
    // backend, so it may take about 30 seconds.
    static constexpr int RequestTimeoutMs = 15000;

    static WeeklyEventWindow CurrentWindow() { return Traits::Schedule::Current(Clock::UtcNow()); }

    // False when the profile holds a later event than this one, which it keeps.
    static bool EnsureActiveProfileEvent(PlayerProfile& profile, std::string_view eventId) {
        if (profile.*Traits::EventId == eventId) return true;
        // Only a later event replaces the stored one, and its score restarts at 0: a profile with
        // 400 points from last week begins the new week with none. An older id changes nothing.
        if (!IsLaterWeeklyEvent(eventId, profile.*Traits::EventId)) return false;
        profile.*Traits::EventId = eventId;
        profile.*Traits::Score = 0;
        return true;
    }

    // Offline only: adds points to the running event's score and submits the total without waiting.
    static void AddPoints(PlayerProfile& profile, int points) {
        const auto backend = GameServices::ActiveBackend();
        if (points <= 0 || !backend || !backend->IsOffline()) return;
        const WeeklyEventWindow window = CurrentWindow();
        if (!window.isActive || !EnsureActiveProfileEvent(profile, window.eventId)) return;
        // A negative stored score counts as 0, so -5 with 10 new points gives 10, not 5.
        profile.*Traits::Score = std::max(0, profile.*Traits::Score) + points;
        const auto context = TryCaptureContext();
        // The submission goes out only when the current account is the one that was just credited.
        // Otherwise the points stay in the profile, where a later offline status request can pick
        // them up.
        if (context && context->backend == backend && context->profile.get() == &profile) {
            SubmitScore(*context, window.eventId, profile.*Traits::Score);
        }
    }

    static Task<Status> GetStatus() {
        const auto context = TryCaptureContext();
        if (!context) return FromResult(StatusFailure(fmt::format("{} is unavailable. Please retry.", Traits::Event)));
        State& state = Shared();
        // A finished task is not reused, so a later call asks the backend again; a task begun for
        // another account is replaced, not joined.
        if (state._statusInFlight.IsRunning() && ContextMatches(state._statusOwner, *context)) {
            return state._statusInFlight;
        }
        state._statusOwner = *context;
        state._statusInFlight = CompleteStatusAsync(*context);
        return state._statusInFlight;
    }

    static Task<LadderPage> GetLeaderboard(std::string eventId, int startRank, int count) {
        const auto context = TryCaptureContext();
        if (!context) return FromResult(PageFailure(fmt::format("{} is unavailable. Please retry.", Traits::Ranking)));
        Task<LadderPage> operation;
        // The backend may throw before it returns a task, which the bounded wait below could not
        // catch.
        try {
            operation = ((*context->backend).*Traits::GetLeaderboard)(eventId, startRank, count);
        } catch (const std::exception& fault) {
            return FromResult(PageFailure(fmt::format("{} failed. Please retry. ({})", Traits::Ranking, fault.what())));
        }
        return BoundedRequest::AwaitBounded<LadderPage>(operation, *context, Traits::Log, Traits::Ranking, PageFailure,
                                                        RequestTimeoutMs);
    }

    static Task<ClaimResult> ClaimReward(std::string eventId) {
        const auto context = TryCaptureContext();
        if (!context) {
            return FromResult(ClaimFailure(eventId, fmt::format("{} is unavailable. Please retry.", Traits::Reward)));
        }
        State& state = Shared();
        // The event id takes part as well, since the result of a claim for one event must not
        // answer a claim for another.
        if (state._claimInFlight.IsRunning() && ContextMatches(state._claimOwner, *context) &&
            state._claimEventId == eventId) {
            return state._claimInFlight;
        }
        state._claimOwner = *context;
        state._claimEventId = eventId;
        state._claimInFlight = CompleteClaimAsync(*context, eventId);
        return state._claimInFlight;
    }

    // True once the backend has accepted what the profile owes for the event, which may be more than `score` when
    // points came in while this waited for its turn. Only the accepted score counts as confirmed.
    static Task<bool> SubmitScore(RequestContext context, std::string eventId, int score) {
        if (!ContextIsCurrent(context) || eventId.empty() || score < 1) co_return false;
        Gate::Permit permit;
        try {
            // The permit lives until this coroutine ends, so the check against the confirmed
            // score, the request and the update of that score happen as one turn.
            permit = co_await Shared().ScoreSubmitGate.Enter(RequestTimeoutMs);
        } catch (const std::exception& fault) {
            Log::Warning("{} Score gate failed safely: {}", Traits::Log, fault.what());
            co_return false;
        }
        if (!permit || !ContextIsCurrent(context)) co_return false;
        // Read only now, so that points added during the wait are included. With calls for 120 and
        // 150 queued and the profile at 150, the first sends 150 and, once that is accepted, the
        // second returns true without a request.
        const int owed = OwedScore(*context.profile, eventId, score);
        State& state = Shared();
        if (IsConfirmedFor(context, eventId) && state._confirmedScore >= owed) co_return true;
        Task<bool> operation;
        try {
            operation = ((*context.backend).*Traits::SubmitScore)(eventId, owed);
        } catch (const std::exception& fault) {
            Log::Warning("{} Score submit failed safely: {}", Traits::Log, fault.what());
            co_return false;
        }
        // A refusal or timeout leaves the confirmed score as it was, so the next call sends the
        // total again.
        if (!co_await BoundedRequest::AwaitBoolBounded(operation, context, Traits::Log, Traits::EventScore,
                                                       RequestTimeoutMs)) {
            co_return false;
        }
        state._confirmedBackend = context.backend;
        state._confirmedProfile = context.profile;
        state._confirmedEventId = eventId;
        state._confirmedScore = owed;
        co_return true;
    }

    static int ConfirmedScore(const RequestContext& context, std::string_view eventId) {
        return IsConfirmedFor(context, eventId) ? Shared()._confirmedScore : -1;
    }

private:
    struct State {
        Gate ScoreSubmitGate;
        // Weak, so that remembering the last submission does not keep a backend or profile alive.
        std::weak_ptr<IBackendService> _confirmedBackend;
        std::weak_ptr<PlayerProfile> _confirmedProfile;
        std::string _confirmedEventId;
        int _confirmedScore = -1;
        Task<Status> _statusInFlight;
        RequestContext _statusOwner;
        Task<ClaimResult> _claimInFlight;
        RequestContext _claimOwner;
        std::string _claimEventId;
    };

    static State& Shared() {
        static State state;
        return state;
    }

    static Status StatusFailure(std::string message) {
        Status status;
        status.errorMessage = std::move(message);
        return status;
    }
    static LadderPage PageFailure(std::string message) { return {.errorMessage = std::move(message)}; }
    static ClaimResult ClaimFailure(std::string eventId, std::string message) {
        ClaimResult result;
        result.errorMessage = std::move(message);
        result.claimed = false;
        result.eventId = std::move(eventId);
        return result;
    }

    static bool IsConfirmedFor(const RequestContext& context, std::string_view eventId) {
        const State& state = Shared();
        return state._confirmedBackend.lock() == context.backend && state._confirmedProfile.lock() == context.profile &&
               state._confirmedEventId == eventId;
    }

    // The larger score wins while the profile still holds this event: 120 submitted with 150
    // stored gives 150. Once the profile has moved to another event its score belongs to that one,
    // and 120 stands.
    static int OwedScore(const PlayerProfile& profile, std::string_view eventId, int submitted) {
        return profile.*Traits::EventId == eventId ? std::max(submitted, profile.*Traits::Score) : submitted;
    }

    static bool ContextIsCurrent(const RequestContext& context) { return context.IsCurrent(); }

    // The generations are compared too, so the same player id alone is not enough to share a
    // request.
    static bool ContextMatches(const RequestContext& a, const RequestContext& b) {
        return a.backend == b.backend && a.profile == b.profile && a.playerId == b.playerId &&
               a.serverGeneration == b.serverGeneration && a.generation == b.generation;
    }

    static std::optional<RequestContext> TryCaptureContext() {
        RequestContext context = AccountFence::Capture();
        if (!context.backend || !context.profile || context.playerId.empty()) return std::nullopt;
        if (context.playerId != context.profile->playerId || !ContextIsCurrent(context)) return std::nullopt;
        return context;
    }

    static Task<Status> GetStatusCore(RequestContext context) {
        const WeeklyEventWindow window = CurrentWindow();
        if (context.backend->IsOffline() && window.isActive) {
            EnsureActiveProfileEvent(*context.profile, window.eventId);
            const int score = (*context.profile).*Traits::Score;
            // The result is ignored, so the status is requested even when the submission fails.
            if (score > 0) co_await SubmitScore(context, window.eventId, score);
            // The account may have changed while the submission was awaited, and its status is
            // then no longer wanted.
            if (!ContextIsCurrent(context)) co_return StatusFailure(BoundedRequest::kAccountChanged);
        }
        Task<Status> operation;
        try {
            operation = ((*context.backend).*Traits::GetStatus)();
        } catch (const std::exception& fault) {
            co_return StatusFailure(fmt::format("{} failed. Please retry. ({})", Traits::Event, fault.what()));
        }
        co_return co_await BoundedRequest::AwaitBounded<Status>(operation, context, Traits::Log, Traits::Event,
                                                                StatusFailure, RequestTimeoutMs);
    }

    static Task<Status> CompleteStatusAsync(RequestContext context) {
        // Lets the callers of this frame share the request, however fast the backend answers.
        co_await NextFrame();
        // Several callers can hold this task, so a failure reaches them as a Status with a
        // message, not as an exception.
        try {
            co_return co_await GetStatusCore(context);
        } catch (const std::exception& fault) {
            co_return StatusFailure(fmt::format("{} failed. Please retry. ({})", Traits::Event, fault.what()));
        }
    }

    // Context and id are taken by value because the coroutine goes on after its caller has
    // returned.
    static Task<ClaimResult> CompleteClaimAsync(RequestContext context, std::string eventId) {
        co_await NextFrame();
        try {
            const Task<ClaimResult> operation = ((*context.backend).*Traits::ClaimReward)(eventId);
            co_return co_await BoundedRequest::AwaitBounded<ClaimResult>(
                operation, context, Traits::Log, Traits::RewardClaim,
                [eventId](std::string message) { return ClaimFailure(eventId, std::move(message)); }, RequestTimeoutMs);
        } catch (const std::exception& fault) {
            co_return ClaimFailure(eventId, fmt::format("{} failed. Please retry. ({})", Traits::Reward, fault.what()));
        }
    }
};

}  // namespace qv
