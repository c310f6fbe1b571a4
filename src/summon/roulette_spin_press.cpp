// A press of the spin button, to a settled spin: rolled here offline; online journaled, sent, checked against its
// request and its quote, and applied from the server's answer. A request whose answer was lost is sent again,
// unchanged.
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/enum.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "economy/durable_pending_economy.h"
#include "engine/ui/ui.h"
#include "summon/recovered_pulls.h"
#include "summon/roulette_controller.h"
#include "summon/rules/roulette_progress.h"
#include "summon/rules/roulette_screen_texts.h"
#include "summon/rules/roulette_spin.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using namespace RouletteManager;
namespace Texts = RouletteScreenTexts;

// Carries a press through one of two ways: an offline roll that is saved at once, or an online
// request that SendSpinAsync sends and SettleSpinAnswer judges. The pending fields hold the
// request between presses; while they are set, the next press sends it again under the same id
// instead of building another. They are emptied only after a committed spin or a definite refusal.
// _requestInFlight and _spinning shut out further presses until the answer is settled and while
// the wheel turns. Every awaited answer is followed by a check that the screen still exists before
// its state is touched.
constexpr const char* kFlow = "roulette";
constexpr const char* kAction = "spin";

// All three conditions must hold. They let the free onboarding spin go ahead while the profile has
// no usable rotation from the server; any other spin has to wait for one.
bool CanUseLegacyOnboardingFallback(const RotationMetadata& rotation, Stake stake, std::string_view mode) {
    return stake == Stake::X1 && !rotation.serverTrusted && mode == PAYMENT_ONBOARDING_FREE;
}

// Whether the answer stays inside what the request approved.
bool ExceedsQuote(const RouletteSpinRequest& request, const RouletteSpinResult& answer) {
    if (request.schemaVersion < 4) return false;
    // The sigil count must match exactly: one when the spin is paid with a sigil, none for any
    // other payment.
    const int sigils = request.paymentMode == PAYMENT_SIGIL ? 1 : 0;
    // An answer that leaves its schema at 0 is not held to the request's schema. Gems may come in
    // below the quote but not above it: with a maxGemCost of 100, 80 passes and 101 fails. For
    // payments other than gems BuildSpinRequest sets the limit to 0, so any gem spent is a breach.
    if ((answer.schemaVersion >= 1 && answer.schemaVersion != request.schemaVersion) ||
        answer.paymentMode != request.paymentMode || answer.gemsSpent < 0 || answer.gemsSpent > request.maxGemCost ||
        answer.orrerySigilsSpent != sigils || answer.orreryContractId != ORRERY_CONTRACT_ID)
        return true;
    // From schema 5 on the reward totals are checked as well. None may be negative, and shards
    // awarded cannot exceed shards offered: 12 awarded out of 10 offered is rejected.
    if (request.schemaVersion >= 5 &&
        (request.rewardPolicyVersion != 1 || answer.rewardPolicyVersion != 1 || answer.orreryEssenceAwarded < 0 ||
         answer.orreryEssenceBalance < 0 || answer.shardsOfferedTotal < 0 || answer.shardsAwardedTotal < 0 ||
         answer.excessShardsConvertedTotal < 0 || answer.focusEligibleHeroCount < 0 ||
         answer.shardsAwardedTotal > answer.shardsOfferedTotal))
        return true;
    return request.schemaVersion >= 6 && !RotationMatches(request, answer);
}

// Only what the answer fills in is compared, so an empty request id or stake does not count as a
// mismatch.
bool Mismatches(const RouletteSpinRequest& request, const RouletteSpinResult& answer) {
    if (!answer.requestId.empty() && answer.requestId != request.requestId) return true;
    return !answer.stake.empty() && answer.stake != request.stake;
}

DurablePendingEconomy::Outcome Failed(std::string code, std::string message, int64_t latencyMs) {
    return {.errorCode = std::move(code), .errorMessage = std::move(message), .latencyMs = latencyMs};
}

}  // namespace

void RouletteController::OnSpinPressed() {
    // One press at a time, because the pending fields have room for a single request.
    if (_spinning || _requestInFlight) return;
    SpinPressAsync();
}

// The empty id is what allows the next press to build a new request. The journal is not touched
// here, so callers resolve its entry first.
void RouletteController::ClearPendingRouletteRequest() {
    _pendingRouletteRequestId.clear();
    _pendingRouletteFocusHeroId.clear();
    _pendingRouletteRequestPayload.reset();
    _pendingRouletteStake = _stake;
}

void RouletteController::ForceTrustedRefresh() {
    if (GameServices* services = GameServices::Instance()) services->RefreshTrustedProfileAsync(true);
}

// The journaled request of an earlier sitting becomes the pending one. False when the press must stop.
bool RouletteController::AdoptPendingSpin() {
    const auto entry = DurablePendingEconomy::GetPending(kFlow, kAction);
    // A request already held in memory wins over the journal, so a retry within the same sitting
    // goes straight on.
    if (!entry || !_pendingRouletteRequestId.empty()) return true;
    std::optional<RouletteSpinRequest> saved;
    if (!entry->payload.empty()) {
        saved = FromJsonText<RouletteSpinRequest>(entry->payload);
        if (!saved) Log::Error("[Roulette] Durable spin payload is invalid: {}", "unreadable JSON");
    }
    // The payload must carry the same id as its journal entry. Sending any other request would not
    // finish the spin that was journaled.
    if (!saved || saved->requestId.empty() || saved->requestId != entry->requestId) {
        Toast::Show("Saved spin data needs account recovery. Please reopen the game.", 4);
        ForceTrustedRefresh();
        return false;
    }
    const std::optional<Stake> stake = ParseEnum<Stake>(saved->stake, Case::Ignore);
    if (!stake) {
        Toast::Show("Saved spin stake is invalid. Please reopen the game.", 4);
        return false;
    }
    _pendingRouletteRequestPayload = saved;
    _pendingRouletteRequestId = saved->requestId;
    _pendingRouletteStake = *stake;
    _pendingRouletteFocusHeroId = saved->focusHeroId;
    // The pending spin keeps its own stake, and the selection follows it so that it can be finished.
    _stake = *stake;
    RefreshStakeButtons();
    // Requests above schema 5 name their rotation, and the wheel must show that one even if the
    // week has changed since. Older ones name none and use the fixed legacy roster.
    const bool shown = saved->schemaVersion > 5 ? AdoptFrozenRotation(*saved) : AdoptLegacyFixedRotation();
    if (!shown) {
        Toast::Show("Saved roster data is being refreshed. Please reopen the Orrery.", 4);
        ForceTrustedRefresh();
        return false;
    }
    return true;
}

// Needs a current player, which SpinPressAsync has checked before the call. An empty return means
// that the player has been told why and that nothing was journaled.
std::optional<RouletteSpinRequest> RouletteController::BuildSpinRequest() {
    const auto profile = GameServices::Player();
    const RotationMetadata rotation = GetActiveRotation(*profile);
    const std::string mode(PaymentModeFor(*profile, _stake));
    const bool fallback = CanUseLegacyOnboardingFallback(rotation, _stake, mode);
    if (rotation.serverTrusted) {
        // The roster is counted before it is adopted, so a wheel with a missing hero stops the
        // press before any request exists.
        if (static_cast<int>(GetWheelHeroes(rotation).size()) != SEGMENTS || !AdoptRotation(rotation)) {
            Toast::Show("The weekly roster is still syncing. Please try again shortly.", 3.5f);
            ForceTrustedRefresh();
            return std::nullopt;
        }
    } else {
        // The server's rotation is asked for even when the onboarding spin goes ahead without it.
        RequestTrustedRotationOnce(rotation);
        if (!fallback) {
            Toast::Show("The weekly roster is still syncing. No currency was spent; please try again shortly.", 3.5f);
            return std::nullopt;
        }
        if (!AdoptLegacyFixedRotation()) {
            Toast::Show("The starter summon roster is unavailable. No currency was spent; please try again shortly.",
                        3.5f);
            return std::nullopt;
        }
    }
    RebuildFocusHeroes();
    const HeroData* focus = SelectedFocusHero();
    // A focus that does not qualify becomes an empty id, and the profile is given the same value,
    // so it agrees with the request.
    const std::string focusId = IsValidFocusHero(profile.get(), focus) ? focus->name : "";
    profile->rouletteFocusHeroId = focusId;
    // The onboarding spin goes out as schema 5 with catalogue 0 and empty ids, which is why
    // ExceedsQuote does not compare rotations for it. Other spins carry the full rotation.
    // maxGemCost is the highest price the answer may charge.
    RouletteSpinRequest request{
        .schemaVersion = fallback ? 5 : ORRERY_SCHEMA_VERSION,
        .rewardPolicyVersion = ORRERY_REWARD_POLICY_VERSION,
        .rotationCatalogVersion = fallback ? 0 : rotation.rotationCatalogVersion,
        .rotationId = fallback ? "" : rotation.rotationId,
        .rotationWeekId = fallback ? "" : rotation.rotationWeekId,
        .requestId = Guid::New(),
        .stake = std::string(ToString(_stake)),
        .focusHeroId = focusId,
        .paymentMode = mode,
        .maxGemCost = mode == PAYMENT_GEMS ? CostFor(_stake, rotation) : 0,
    };
    _pendingRouletteRequestId = request.requestId;
    _pendingRouletteStake = _stake;
    _pendingRouletteFocusHeroId = focusId;
    _pendingRouletteRequestPayload = request;
    // Written before anything is sent, so that if the game is closed during the request,
    // AdoptPendingSpin can find it again in a later sitting.
    DurablePendingEconomy::Put(kFlow, kAction, request.stake, request.requestId, ToJsonText(request));
    return request;
}

// Returns true only when the wheel has started. Online, the order matters: a saved request is
// adopted first, since the tests after it depend on whether one is pending.
Task<bool> RouletteController::SpinPressAsync() {
    const auto profile = GameServices::Player();
    if (!profile) co_return false;
    const auto backend = GameServices::ActiveBackend();
    if (!backend) {
        Toast::Show("Roulette service is not ready.", 3);
        co_return false;
    }
    if (backend->IsOffline()) {
        const std::optional<SpinResult> result = Spin(_stake);
        if (!result) {
            RefuseUnpaidSpin();
            co_return false;
        }
        // The roll is saved before its roster is put on the wheel, so a spin that cannot be
        // displayed still keeps its result.
        backend->SavePlayerProfile(profile);
        if (!AdoptSpinResultRotation(*result)) {
            Toast::Show("The spin roster could not be displayed safely. Please reopen the Orrery.", 4);
            co_return false;
        }
        TutorialPopup::NotifyAction("roulette_spin");
        StartRoutine(SpinRoutine(*result));
        co_return true;
    }
    if (!AdoptPendingSpin()) co_return false;
    // A pending request skips this test, because its price may already have been taken and the
    // remaining balance says nothing about it.
    if (_pendingRouletteRequestId.empty() && !CanAfford(*profile, _stake)) {
        RefuseUnpaidSpin();
        co_return false;
    }
    // Adoption moves the selection to the saved stake, so this catches a player who chose another
    // stake after a failed send.
    if (!_pendingRouletteRequestId.empty() && _pendingRouletteStake != _stake) {
        Toast::Show(Texts::kFinishThePendingSpin, 3);
        co_return false;
    }
    if (_pendingRouletteRequestId.empty() && !BuildSpinRequest()) co_return false;
    if (!_pendingRouletteRequestPayload) {
        Toast::Show("Saved spin data is unavailable. Please reopen the game.", 4);
        co_return false;
    }
    co_return co_await SendSpinAsync(*_pendingRouletteRequestPayload);
}

// The request is taken by value on purpose: settling resets _pendingRouletteRequestPayload while
// this coroutine is still using the request.
Task<bool> RouletteController::SendSpinAsync(RouletteSpinRequest request) {
    // Captured before the wait, so that the answer is settled against the account that pressed and
    // not one signed in meanwhile.
    const AccountFence fence = AccountFence::Capture();
    const Stopwatch latency;
    _requestInFlight = true;
    SetInteractable(false);
    RefreshDynamic();
    BeginPendingSpinAnticipation();
    bool spun = false;
    try {
        const RouletteSpinResult answer = co_await fence.backend->RequestRouletteSpin(request);
        // The screen may be gone after the wait. The answer is then left unsettled, and no member
        // is touched.
        if (!IsAlive()) co_return false;
        spun = SettleSpinAnswer(request, answer, fence, latency);
    } catch (const std::exception& fault) {
        // A lost connection does not tell whether the server took the spin, so the pending fields
        // stay and the next tap repeats the same id. Exceptions thrown while settling end up here
        // too.
        DurablePendingEconomy::Resolve(kFlow, request.requestId,
                                       Failed("transport_exception", fault.what(), latency.ElapsedMs()));
        Log::Warning("[Roulette] Verified spin failed: {}", fault.what());
        if (IsAlive() && OwnsCurrentPresentation())
            Toast::Show("Connection interrupted. Tap again to resume the spin.", 3.5f);
    }
    if (!IsAlive()) co_return spun;
    EndSpinRequest();
    co_return spun;
}

// Journals the answer's outcome and, when it is a spin this screen still shows, starts it. True once it has started.
bool RouletteController::SettleSpinAnswer(const RouletteSpinRequest& request, const RouletteSpinResult& answer,
                                          const AccountFence& fence, const Stopwatch& latency) {
    // Decides only whether this screen shows messages and the reveal. The journal and the profile
    // are brought up to date even when it is false.
    const bool owns = OwnsCurrentPresentation() && fence.IsCurrent();
    if (!answer.success) {
        SettleRefusedSpin(request, answer, owns, latency);
        return false;
    }
    const bool exceeded = ExceedsQuote(request, answer);
    // The quote is judged first, so an answer that fails both tests is journaled as a quote
    // mismatch. The pending request is kept, and a later tap asks about the same spin.
    if (exceeded || Mismatches(request, answer)) {
        DurablePendingEconomy::Resolve(
            kFlow, request.requestId,
            exceeded ? Failed("quote_mismatch", "Roulette response exceeded or changed the approved quote",
                              latency.ElapsedMs())
                     : Failed("response_mismatch", "Roulette response did not match the request", latency.ElapsedMs()));
        if (owns) Toast::Show("Spin status is being reconciled. Tap again shortly.", 3.5f);
        return false;
    }
    // The result goes into the profile captured with the fence. If it cannot be applied, the
    // request stays pending so that another tap can retry it.
    const std::optional<SpinResult> result = ApplyAuthoritativeResult(&answer, fence.profile.get());
    if (!result) {
        DurablePendingEconomy::Resolve(
            kFlow, request.requestId,
            DurablePendingEconomy::UnappliedOutcome(
                answer.alreadyProcessed, "Committed spin could not be applied locally", latency.ElapsedMs()));
        if (owns) Toast::Show("Spin result could not be applied. Tap again to retry.", 3.5f);
        return false;
    }
    // Paid now, shown only when the wheel stops: kept until then, so that a kill in the spin shows it on return.
    RecoveredPulls::Keep(fence.playerId, answer);
    // This empties the pending fields, yet the request id can still be used below because the
    // request refers to the copy held by SendSpinAsync.
    SettleCommittedSpin(request, answer, latency);
    if (!owns) return false;
    _unrevealedPullRequestId = request.requestId;
    EndPendingSpinAnticipation(false, "authoritative_result");
    TutorialPopup::NotifyAction("roulette_spin");
    // Set before returning, because EndSpinRequest reads it to decide whether to calm the wheel
    // and give the buttons back.
    _spinning = true;
    StartRoutine(SpinRoutine(*result));
    return true;
}

void RouletteController::SettleRefusedSpin(const RouletteSpinRequest& request, const RouletteSpinResult& answer,
                                           bool owns, const Stopwatch& latency) {
    const std::string code = OrElse(answer.errorCode, "empty_response");
    DurablePendingEconomy::Resolve(kFlow, request.requestId, Failed(code, answer.errorMessage, latency.ElapsedMs()));
    if (owns) Toast::Show(Texts::BuildRouletteFailureMessage(&answer), 3.5f);
    // Only a refusal known to have changed nothing frees the player to start a new spin. After any
    // other code the request stays pending, since a new id could pay for a second spin.
    if (DurablePendingEconomy::IsDefinitiveNoChange(code, answer.errorMessage) ||
        Texts::IsDefiniteRouletteRequestFailure(code)) {
        ClearPendingRouletteRequest();
        ForceTrustedRefresh();
    }
}

void RouletteController::SettleCommittedSpin(const RouletteSpinRequest& request, const RouletteSpinResult& answer,
                                             const Stopwatch& latency) {
    // The spin counts as committed even when the profile did not come back with it. An answer
    // without a trustedProfile, for example, is journaled as committed with its sync pending, and
    // a refresh is started.
    const bool syncPending = answer.profileSyncPending || !answer.trustedProfile || !answer.trustedProfile->success;
    DurablePendingEconomy::Resolve(kFlow, request.requestId,
                                   {.committed = true,
                                    .alreadyProcessed = answer.alreadyProcessed,
                                    .profileSyncPending = syncPending,
                                    .errorCode = answer.errorCode,
                                    .errorMessage = answer.errorMessage,
                                    .latencyMs = latency.ElapsedMs()});
    if (syncPending) ForceTrustedRefresh();
    ClearPendingRouletteRequest();
}

// The press is over: unless a spin started, the wheel calms and the buttons come back.
void RouletteController::EndSpinRequest() {
    // Cleared before the ownership test; otherwise a screen that had lost the presentation would
    // go on ignoring presses.
    _requestInFlight = false;
    if (!OwnsCurrentPresentation()) return;
    if (!_spinning) EndPendingSpinAnticipation(true, "request_ended_without_reveal");
    if (!_spinning) SetInteractable(true);
    RefreshDynamic();
}

Routine RouletteController::FlashInsufficient() {
    if (!_gemText) co_return;
    // The colour of rest is read only while no flash runs, so that a second press cannot keep it red.
    if (!_gemTextColorKnown) {
        _gemTextColor = Ref<Graphic>(_gemText)->GetColor();
        _gemTextColorKnown = true;
    }
    // Three rounds of 0.12 seconds red and 0.12 at rest, about 0.72 seconds in all, ending on the
    // colour of rest.
    for (int i = 0; i < 3; ++i) {
        _gemText.Tint({0.95f, 0.25f, 0.25f, 1});
        co_await RealSeconds(0.12f);
        _gemText.Tint(_gemTextColor);
        co_await RealSeconds(0.12f);
    }
}

}  // namespace qv
