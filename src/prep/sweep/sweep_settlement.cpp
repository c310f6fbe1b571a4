/*
 * Settles a sweep either on the server or, when offline, on the device, so that a retry does not
 * become a second sweep. SettleAsync asks NextRequest for a request, which reuses the id of an
 * unsettled one, and AskServerAsync journals it, sends it and judges the answer through Apply. The
 * journal entry and the remembered request share that id; the remembered one is cleared only once
 * the sweep is applied or definitely refused, or when ForgetPendingSweep is called. Offline sweeps
 * use neither and change the player's profile directly.
 */
#include "prep/sweep/sweep_settlement.h"

#include "app/game_services.h"
#include "arena/ranking_stats_manager.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "events/boss/rules/boss_definition.h"
#include "platform/prefs.h"
#include "progression/mission_tracker.h"

namespace qv::SweepSettlement {
namespace {

namespace Journal = DurablePendingEconomy;
using Kind = SweepOutcome::Kind;
using SweepManager::SweepResult;

constexpr std::string_view kFlow = "sweep";
constexpr std::string_view kAction = "run";

// The sweep that was sent and is neither applied nor refused for good. The journal wins over it; without a journal
// entry it alone keeps a retry under the request id that the server may already have committed.
std::optional<SweepRequest> remembered;

// What the journal is told, and what the player is.
struct Verdict {
    Journal::Outcome journal;
    SweepOutcome outcome;
    bool settlesPending = false;  // applied, or refused by a server that changed nothing
};

// Leaves settlesPending false, so the remembered request survives and the next try uses the same
// id. Apply raises the flag itself for a definite refusal.
Verdict Uncommitted(std::string errorCode, std::string errorMessage, SweepOutcome outcome) {
    return {{.errorCode = std::move(errorCode), .errorMessage = std::move(errorMessage)}, std::move(outcome)};
}

Verdict Apply(const ServerSweepResult& answer, const SweepRequest& request) {
    if (!answer.success) {
        const SweepOutcome refused{Kind::Unsettled, OrElse(answer.errorMessage, "Simulation could not be verified.")};
        // A failure with neither code nor message says nothing about what the server did, so it is
        // recorded as an empty response and the request stays pending.
        const bool silent = answer.errorCode.empty() && answer.errorMessage.empty();
        if (silent) return Uncommitted("empty_response", "Empty server response", refused);
        Verdict verdict = Uncommitted(answer.errorCode, answer.errorMessage, refused);
        verdict.settlesPending = Journal::IsDefinitiveNoChange(answer.errorCode, answer.errorMessage);
        return verdict;
    }
    // Checked before anything is applied, so that an answer to another request cannot reach the
    // profile. An answer without a request id passes this half of the test, but the stage must
    // match in either case.
    if ((!answer.requestId.empty() && answer.requestId != request.requestId) || answer.stageId != request.stageId) {
        return Uncommitted("response_mismatch", "Sweep response did not match the request",
                           {Kind::Unsettled, "Simulation status is being reconciled. Tap Retry shortly."});
    }
    if (const std::optional<SweepResult> result = SweepManager::ApplyServerResult(answer)) {
        return {{true, answer.alreadyProcessed, answer.profileSyncPending, answer.errorCode, answer.errorMessage},
                {.kind = Kind::Settled, .result = *result},
                true};
    }
    // The server reported success but the result could not be applied here, so the request stays
    // remembered and the player can retry.
    return {Journal::UnappliedOutcome(answer.alreadyProcessed, "Committed sweep profile is not available yet"),
            {Kind::Unsettled, "Simulation result could not be applied."}};
}

Task<SweepOutcome> AskServerAsync(SweepRequest request, Owner owner) {
    // Captured before the first suspension. The owner may be gone or the account changed when the
    // answer arrives, and both are checked again after the wait.
    const AccountFence account = AccountFence::Capture();
    const auto ownsSweepOperation = [&] { return owner.IsAlive() && account.IsCurrent(); };
    // Written before sending, so that if the app ends during the call the next start still finds
    // the request id.
    Journal::Put(kFlow, kAction, request.stageId, request.requestId, ToJsonText(request));

    const Stopwatch started;
    Verdict verdict;
    try {
        const ServerSweepResult answer = co_await account.backend->RequestSweep(request);
        // An answer for an earlier account or a closed owner is not applied. The same test below
        // then returns Abandoned, and both the journal entry and the remembered request stay as
        // they are.
        if (ownsSweepOperation()) verdict = Apply(answer, request);
    } catch (const std::exception& fault) {
        // A lost connection does not show whether the server ran the sweep, so this counts as
        // uncommitted and keeps the id. Exceptions thrown while applying the answer end here too.
        verdict = Uncommitted("transport_exception", fault.what(), {Kind::Interrupted, fault.what()});
    }
    if (!ownsSweepOperation()) co_return {Kind::Abandoned};

    verdict.journal.latencyMs = started.ElapsedMs();
    if (verdict.settlesPending) remembered.reset();
    Journal::Resolve(kFlow, request.requestId, verdict.journal);
    if (verdict.journal.retainAfterCommit) GameServices::Instance()->RefreshTrustedProfileAsync(true);
    co_return verdict.outcome;
}

SweepOutcome SettleOnDevice(const SweepTarget& target, int count) {
    // Faction sweeps are refused before the player is touched. For the rest, a missing player and
    // a sweep that could not run both end as "Sweep failed".
    if (target.IsFaction()) return {Kind::NotSent, "Faction simulation requires a server connection.", 3};
    std::optional<SweepResult> result;
    if (const auto player = GameServices::Player()) {
        const auto& stage = target.stage;
        result = target.boss ? RunBossSweep(*target.boss, target.bossStage, count, *player)
                             // NOLINTNEXTLINE(bugprone-unchecked-optional-access): a target without a boss has a stage
                             : SweepManager::Sweep(stage->data, stage->chapterNum, stage->stageNum, count, *player);
    }
    if (!result) return {Kind::NotSent, "Sweep failed", 2.5f};
    return {.kind = Kind::Settled, .result = *result};
}

}  // namespace

Task<SweepOutcome> SettleAsync(SweepTarget target, int count, Owner owner) {
    // Comes before the offline test, so even a sweep on the device needs an active backend.
    if (!GameServices::ActiveBackend()) co_return {Kind::NotSent, "Simulation service is not ready.", 3};
    if (GameServices::IsOffline()) co_return SettleOnDevice(target, count);

    const std::optional<SweepRequest> request =
        NextRequest(Journal::GetPending(kFlow, kAction), remembered, target.StageId(), count);
    if (!request) co_return {Kind::NotSent, "Retry the pending simulation before changing it.", 3};
    // Set before the request is sent, so that a retry finds the id even if the journal has no
    // entry.
    remembered = request;
    co_return co_await AskServerAsync(*request, owner);
}

// Decides by its arguments alone. If id A is pending for ten battles of a stage, asking for the
// same ten returns A again, while asking for five returns nothing, and SettleAsync tells the
// player to retry first. A new id is made only when no earlier request with an id exists.
std::optional<SweepRequest> NextRequest(const std::optional<Journal::Entry>& pending,
                                        const std::optional<SweepRequest>& remembered, const std::string& stageId,
                                        int count) {
    std::optional<SweepRequest> sent = remembered;
    if (pending) {
        // The id comes from the entry itself, so it survives a payload that cannot be read. Stage
        // and count are then empty and zero, which does not match a normal request, and no second
        // sweep starts beside the pending one.
        const std::optional<SweepRequest> journalled = FromJsonText<SweepRequest>(pending->payload);
        sent = SweepRequest{.requestId = pending->requestId,
                            .stageId = journalled ? journalled->stageId : std::string(),
                            .count = journalled ? journalled->count : 0};
    }
    if (!sent || sent->requestId.empty())
        return SweepRequest{.requestId = Guid::New(), .stageId = stageId, .count = count};
    if (sent->stageId != stageId || sent->count != count) return std::nullopt;
    return SweepRequest{.requestId = sent->requestId, .stageId = stageId, .count = count};
}

// Clears only the copy in memory; a journal entry remains and still decides the next request.
void ForgetPendingSweep() { remembered.reset(); }

std::optional<SweepResult> RunBossSweep(const BossDefinition& boss, int stage, int count, PlayerProfile& profile) {
    // Lives until the function returns, so the batch spans the sweep, the mission and ranking
    // records and the save.
    const Prefs::Batch wholeSweep;
    const std::optional<SweepResult> result =
        SweepRules::SweepBoss(boss, stage, count, profile, Clock::UtcNow(), SweepManager::DeviceEffects(profile));
    // Leaves before missions, rankings and the save, so a sweep that did not run is not counted
    // anywhere.
    if (!result) {
        Log::Warning("[SweepDialog] Boss sweep: not enough energy");
        return std::nullopt;
    }
    // A boss sweep clears one stage for the missions, however many times it ran.
    MissionTracker::OnEvent(MissionEvent::StageCleared, 1);
    MissionTracker::OnEvent(MissionEvent::GoldGained, result->totalGold);
    // Records the battles that really ran, taken from the result and not from the count asked for.
    // The save comes last, after all of these updates.
    RankingStatsManager::RecordBossSweep(profile, boss, stage, result->battlesRun);
    GameServices::SavePlayer();
    return result;
}

}  // namespace qv::SweepSettlement
