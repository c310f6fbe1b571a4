#include "events/weekly_boss_event_manager.h"

#include <memory>

#include "backend/backend_service.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "engine/async/gate.h"
#include "events/bounded_request.h"

namespace qv {
namespace {

using Status = WeeklyBossEventStatus;
using ClaimResult = WeeklyBossEventClaimResult;

constexpr const char* kLog = "[BossEvent]";

struct Confirmed {
    std::weak_ptr<IBackendService> backend;
    std::weak_ptr<PlayerProfile> profile;
    std::string eventId;
    int score = -1;

    bool IsFor(const AccountFence& context, std::string_view event) const {
        return backend.lock() == context.backend && profile.lock() == context.profile && eventId == event;
    }
};

struct State {
    Gate ScoreSubmitGate;
    Confirmed confirmed;
    Task<Status> statusInFlight;
    AccountFence statusOwner;
    Task<ClaimResult> claimInFlight;
    AccountFence claimOwner;
    std::string claimEventId;
};

State& Shared() {
    static State state;
    return state;
}

Status StatusFailure(std::string message) { return {.errorMessage = std::move(message)}; }
LadderPage PageFailure(std::string message) { return {.errorMessage = std::move(message)}; }
ClaimResult ClaimFailure(std::string eventId, std::string message) {
    return {.errorMessage = std::move(message), .claimed = false, .eventId = std::move(eventId)};
}

bool ContextMatches(const AccountFence& a, const AccountFence& b) {
    return a.backend == b.backend && a.profile == b.profile && a.playerId == b.playerId &&
           a.serverGeneration == b.serverGeneration && a.generation == b.generation;
}

std::optional<AccountFence> TryCaptureContext() {
    AccountFence context = AccountFence::Capture();
    if (!context.backend || !context.profile || context.playerId.empty()) return std::nullopt;
    if (context.playerId != context.profile->playerId || !context.IsCurrent()) return std::nullopt;
    return context;
}

// What the profile owes the board for this event: its score, once it is on this event.
int OwedScore(const PlayerProfile& profile, std::string_view eventId, int submitted) {
    return profile.weeklyBossEventId == eventId ? std::max(submitted, profile.weeklyBossEventScore) : submitted;
}

Task<Status> GetStatusCore(AccountFence context) {
    const WeeklyBossEventWindow window = WeeklyBossEventManager::CurrentWindow();
    if (context.backend->IsOffline() && window.isActive) {
        WeeklyBossEventManager::EnsureActiveProfileEvent(*context.profile, window.eventId);
        const int score = context.profile->weeklyBossEventScore;
        if (score > 0) co_await WeeklyBossEventManager::SubmitScore(context, window.eventId, score);
        if (!context.IsCurrent()) co_return StatusFailure(BoundedRequest::kAccountChanged);
    }
    Task<Status> operation;
    try {
        operation = context.backend->GetWeeklyBossEventStatus();
    } catch (const std::exception& fault) {
        co_return StatusFailure(fmt::format("Boss event failed. Please retry. ({})", fault.what()));
    }
    co_return co_await BoundedRequest::AwaitBounded<Status>(operation, context, kLog, "Boss event", StatusFailure,
                                                      WeeklyBossEventManager::RequestTimeoutMs);
}

Task<Status> CompleteStatusAsync(AccountFence context) {
    // Lets the callers of this frame share the request, however fast the backend answers.
    co_await NextFrame();
    Status status;
    try {
        status = co_await GetStatusCore(context);
    } catch (const std::exception& fault) {
        status = StatusFailure(fmt::format("Boss event failed. Please retry. ({})", fault.what()));
    }
    co_return status;
}

Task<ClaimResult> CompleteClaimAsync(AccountFence context, std::string eventId) {
    co_await NextFrame();
    ClaimResult result;
    try {
        const Task<ClaimResult> operation = context.backend->ClaimWeeklyBossEventReward(eventId);
        result = co_await BoundedRequest::AwaitBounded<ClaimResult>(
            operation, context, kLog, "Boss reward claim",
            [eventId](std::string message) { return ClaimFailure(eventId, std::move(message)); },
            WeeklyBossEventManager::RequestTimeoutMs);
    } catch (const std::exception& fault) {
        result = ClaimFailure(eventId, fmt::format("Boss reward failed. Please retry. ({})", fault.what()));
    }
    co_return result;
}

}  // namespace

WeeklyBossEventWindow WeeklyBossEventManager::CurrentWindow() { return WeeklyBossEventSchedule::Current(Clock::UtcNow()); }

void WeeklyBossEventManager::EnsureActiveProfileEvent(PlayerProfile& profile, std::string_view eventId) {
    if (eventId.empty() || profile.weeklyBossEventId == eventId) return;
    profile.weeklyBossEventId = eventId;
    profile.weeklyBossEventScore = 0;
}

void WeeklyBossEventManager::RecordBossPoints(PlayerProfile& profile, int bossPoints) {
    const auto backend = GameServices::ActiveBackend();
    if (bossPoints <= 0 || !backend || !backend->IsOffline()) return;
    const WeeklyBossEventWindow window = CurrentWindow();
    if (!window.isActive) return;
    EnsureActiveProfileEvent(profile, window.eventId);
    profile.weeklyBossEventScore = std::max(0, profile.weeklyBossEventScore) + bossPoints;
    const auto context = TryCaptureContext();
    if (context && context->backend == backend && context->profile.get() == &profile) {
        SubmitScore(*context, window.eventId, profile.weeklyBossEventScore);
    }
}

Task<bool> WeeklyBossEventManager::SubmitScore(AccountFence context, std::string eventId, int score) {
    if (!context.IsCurrent() || eventId.empty() || score < 1) co_return false;
    Gate::Permit permit;
    try {
        permit = co_await Shared().ScoreSubmitGate.Enter(RequestTimeoutMs);
    } catch (const std::exception& fault) {
        Log::Warning("{} Score gate failed safely: {}", kLog, fault.what());
        co_return false;
    }
    if (!permit || !context.IsCurrent()) co_return false;

    // Points may have come in while this waited for the gate; they are owed as well.
    const int owed = OwedScore(*context.profile, eventId, score);
    Confirmed& confirmed = Shared().confirmed;
    if (confirmed.IsFor(context, eventId) && confirmed.score >= owed) co_return true;
    Task<bool> operation;
    try {
        operation = context.backend->SubmitWeeklyBossEventScore(eventId, owed);
    } catch (const std::exception& fault) {
        Log::Warning("{} Score submit failed safely: {}", kLog, fault.what());
        co_return false;
    }
    if (!co_await BoundedRequest::AwaitBoolBounded(operation, context, kLog, "Boss event score", RequestTimeoutMs)) {
        co_return false;
    }
    // Only what the backend accepted counts as confirmed, never what the profile gained meanwhile.
    confirmed = {context.backend, context.profile, eventId, owed};
    co_return true;
}

int WeeklyBossEventManager::ConfirmedScore(const AccountFence& context, std::string_view eventId) {
    const Confirmed& confirmed = Shared().confirmed;
    return confirmed.IsFor(context, eventId) ? confirmed.score : -1;
}

Task<WeeklyBossEventStatus> WeeklyBossEventManager::GetStatus() {
    const auto context = TryCaptureContext();
    if (!context) return FromResult(StatusFailure("Boss event is unavailable. Please retry."));
    State& state = Shared();
    if (state.statusInFlight.IsRunning() && ContextMatches(state.statusOwner, *context)) return state.statusInFlight;
    state.statusOwner = *context;
    state.statusInFlight = CompleteStatusAsync(*context);
    return state.statusInFlight;
}

Task<LadderPage> WeeklyBossEventManager::GetLeaderboard(std::string eventId, int startRank, int count) {
    const auto context = TryCaptureContext();
    if (!context) return FromResult(PageFailure("Boss ranking is unavailable. Please retry."));
    Task<LadderPage> operation;
    try {
        operation = context->backend->GetWeeklyBossEventLeaderboard(eventId, startRank, count);
    } catch (const std::exception& fault) {
        return FromResult(PageFailure(fmt::format("Boss ranking failed. Please retry. ({})", fault.what())));
    }
    return BoundedRequest::AwaitBounded<LadderPage>(operation, *context, kLog, "Boss ranking", PageFailure, RequestTimeoutMs);
}

Task<WeeklyBossEventClaimResult> WeeklyBossEventManager::ClaimReward(std::string eventId) {
    const auto context = TryCaptureContext();
    if (!context) return FromResult(ClaimFailure(eventId, "Boss reward is unavailable. Please retry."));
    State& state = Shared();
    if (state.claimInFlight.IsRunning() && ContextMatches(state.claimOwner, *context) &&
        state.claimEventId == eventId) {
        return state.claimInFlight;
    }
    state.claimOwner = *context;
    state.claimEventId = eventId;
    state.claimInFlight = CompleteClaimAsync(*context, eventId);
    return state.claimInFlight;
}

}  // namespace qv
