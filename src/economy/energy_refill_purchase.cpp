/*
 * Carries out an approved refill, either directly on the local profile or through the server. The
 * server path stores its request before sending it and resolves the stored entry from the answer,
 * so an interrupted purchase can be resumed under the same request id. Once the server has
 * committed, a failure in applying the result leads to a repair of the profile and not to another
 * purchase. A shared flag marks a server request in flight, and a generation counter stops an
 * abandoned one from clearing the flag of its successor.
 */
#include "economy/energy_refill_purchase.h"

#include "analytics/analytics_tracker.h"
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/upgrade_records.h"
#include "economy/durable_pending_economy.h"
#include "economy/energy_manager.h"
#include "economy/rules/energy_refill_rules.h"
#include "platform/prefs.h"
#include "tutorial/energy_onboarding.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/toast.h"

namespace qv::EnergyRefillPurchase {
namespace {

// Flow and action together find the stored entry. Changing either would hide requests already
// stored under the old pair.
constexpr const char* kFlow = "energy";
constexpr const char* kAction = "refill";
constexpr const char* kItem = "energy";
constexpr const char* kPriceChanged = "Energy refill price changed. Open it again to confirm the current price.";
constexpr const char* kUnverified = "Energy refill could not be verified.";
constexpr float kNoticeSeconds = 3.5f;

bool inFlight = false;
// Goes up when a flight is abandoned. A send that began under an older number leaves inFlight
// alone when it ends.
int flightGeneration = 0;

void SetInFlight(bool value) {
    // Set before the event, so a listener that asks IsInFlight sees the new value.
    inFlight = value;
    EnergyRefillClaimService::RequestStateChanged().Raise(value);
}

// The first flag records that the offer was open at creation, the second that the order accepts
// nothing but a free refill. Both are needed.
bool IsFree(const EnergyRefillRequest& request) { return request.tutorialOffer && request.requireTutorialFree; }

std::optional<EnergyRefillRequest> ReadRequest(const DurablePendingEconomy::Entry& entry) {
    std::string error;
    auto request = FromJsonText<EnergyRefillRequest>(entry.payload, &error);
    if (!request) Log::Warning("[EnergyRefill] Pending request payload is unreadable: {}", error);
    return request;
}

// Picks the stored request if there is one, keeping its id and price cap whatever terms the new
// order has, and otherwise creates one. A stored entry that is unreadable or has a different id
// blocks the purchase, because its outcome is unknown and a new request beside it could buy twice.
std::optional<EnergyRefillRequest> RequestFor(const Order& order) {
    if (const auto entry = DurablePendingEconomy::GetPending(kFlow, kAction)) {
        const auto request = ReadRequest(*entry);
        if (request && request->requestId == entry->requestId)
            return !order.freeOnly || IsFree(*request) ? request : std::nullopt;
        Log::Warning("[EnergyRefill] Refused to alter an unreadable or mismatched durable request.");
        Toast::Show("Energy refill status needs to be reconciled.", kNoticeSeconds);
        return std::nullopt;
    }
    if (order.freeOnly && !EnergyOnboarding::FirstRefillFree()) return std::nullopt;
    // Tests for an absent price, not for zero: a free refill arrives with an approved price of 0
    // and passes.
    if (!order.approvedPrice) {
        Log::Warning("[EnergyRefill] Refused to create a refill without the price approved by the player.");
        Toast::Show("Energy refill price needs to be confirmed again.", kNoticeSeconds);
        return std::nullopt;
    }
    // The approved price goes along as the cap, and requireTutorialFree tells the server that this
    // player agreed only to a free refill.
    return EnergyRefillRequest{.requestId = Guid::New(),
                               .tutorialOffer = EnergyOnboarding::FirstRefillFree(),
                               .requireTutorialFree = order.freeOnly,
                               .maxGemCost = *order.approvedPrice};
}

void TrackGemsSpent(int spent, int64_t gemsAfter) {
    // The earlier balance is worked out backwards: 150 gems left after spending 50 means 200
    // before.
    AnalyticsTracker::TrackCurrency("gems_spent", "gems", spent, gemsAfter + spent, gemsAfter, "energy_refill", "");
}

void TrackPurchase(const EnergyRefillResult& result) {
    AnalyticsTracker::Track("energy_refill_purchased", {{"cost_gems", result.gemsSpent},
                                                        {"refill_amount", result.refillAmount},
                                                        {"energy_before", result.energyBefore},
                                                        {"energy_after", result.energyAfter},
                                                        {"refill_number_today", result.refillNumberToday},
                                                        {"max_refills_per_day", result.maxRefillsPerDay}});
}

// The profile must already hold the new values, since both the callback and the toast read them.
void Celebrate(PlayerProfile& profile, int amount, const Order& order) {
    AudioManager::PlayLevelUp();
    if (order.onCompleted) order.onCompleted(profile);
    Toast::Show(fmt::format("+{} Energy ({}/{})", amount, profile.energy, profile.maxEnergy));
}

void RefreshProfile() { GameServices::Instance()->RefreshTrustedProfileAsync(); }

// Resolves the stored entry with the server's error, then picks the notice. A changed price also
// refreshes the profile, so the next question can show the current one. Codes without a branch of
// their own show the server's message, except empty_response, which gets the fixed text.
void Refuse(const EnergyRefillRequest& request, const EnergyRefillResult& result, int latencyMs) {
    DurablePendingEconomy::Resolve(
        kFlow, request.requestId,
        {.errorCode = result.errorCode, .errorMessage = result.errorMessage, .latencyMs = latencyMs});
    if (result.errorCode == "refill_price_changed") {
        RefreshProfile();
        Toast::Show(kPriceChanged, 4);
    } else if (result.errorCode == "schema_mismatch") {
        Toast::Show(request.requireTutorialFree ? "Free Energy Refill is temporarily unavailable. No Gems were spent."
                                                : "Energy Refill is temporarily unavailable. No Gems were spent.",
                    4);
    } else {
        Toast::Show(result.errorCode == "empty_response" ? kUnverified : OrElse(result.errorMessage, kUnverified),
                    kNoticeSeconds);
    }
}

// True when the server's own copy of the profile was merged in.
bool ApplyCommitted(PlayerProfile& profile, const std::string& requestId, const EnergyRefillResult& result,
                    int latencyMs) {
    try {
        // The snapshot is merged only when the server reports no pending sync and the snapshot
        // itself succeeded. Otherwise just gems and energy are taken from the result, floored at
        // 0, and the refresh below fetches the rest.
        if (!result.profileSyncPending && result.trustedProfile && result.trustedProfile->success) {
            profile.ApplyTrustedSnapshot(*result.trustedProfile);
            DurablePendingEconomy::CompleteProjectionRepair(kFlow, requestId, "trusted_response", latencyMs);
            return true;
        }
        profile.gems = std::max<int64_t>(0, result.gemsBalance);
        profile.energy = std::max(0, result.energyAfter);
    } catch (const std::exception& fault) {
        // The purchase stands even if the merge throws, so a repair is queued and control goes on
        // to the refresh.
        DurablePendingEconomy::QueueProjectionRepair(kFlow, kAction, kItem, requestId,
                                                     "post_commit_projection_exception");
        Log::Warning("[EnergyRefill] Authoritative refill committed; trusted projection will be repaired: {}",
                     fault.what());
    }
    RefreshProfile();
    return false;
}

void PresentCommitted(PlayerProfile& profile, const EnergyRefillResult& result, const Order& order, bool projected) {
    // ApplyCommitted writes energy straight to the profile, so listeners have to be told here.
    EnergyManager::NotifyAuthoritativeChanged();
    // Nothing spent means the free offer was used. This also runs for an answer to a request
    // processed earlier, in case the mark was not made then.
    if (result.gemsSpent < 1) EnergyOnboarding::MarkFirstRefillUsed();
    TutorialPopup::NotifyAction("energy_refilled");
    // A resumed request may have been processed before. Skipping the tracking then keeps its gems
    // from being counted twice, while the celebration below still runs.
    if (!result.alreadyProcessed) {
        const int64_t gems = std::max<int64_t>(0, profile.gems);
        TrackGemsSpent(result.gemsSpent, gems);
        // Compares the server's balance with the one now on the profile. After the partial copy
        // the two agree for any balance of 0 or more, so balances_match tells something mainly
        // when trusted_projection_applied is true.
        AnalyticsTracker::Track("economy_balance_readback", {{"flow", kFlow},
                                                             {"currency", "gems"},
                                                             {"server_result_balance", result.gemsBalance},
                                                             {"trusted_readback_balance", gems},
                                                             {"trusted_projection_applied", projected},
                                                             {"balances_match", gems == result.gemsBalance}});
        TrackPurchase(result);
    }
    Celebrate(profile, result.refillAmount, order);
}

// Whatever goes wrong from here on is repaired by a read-back: the purchase is never sent again.
void Commit(PlayerProfile& profile, const std::string& requestId, const EnergyRefillResult& result, const Order& order,
            int latencyMs) {
    try {
        // The outcome is recorded before anything else, so that later trouble finds the purchase
        // already marked as committed.
        DurablePendingEconomy::Resolve(kFlow, requestId, DurablePendingEconomy::CommittedOutcome(result, latencyMs));
        const bool projected = ApplyCommitted(profile, requestId, result, latencyMs);
        // Presentation is guarded separately: a failing callback or popup is no reason to queue a
        // repair of the profile.
        RunOrWarn("[EnergyRefill] Authoritative refill committed; presentation failed: ",
                  [&] { PresentCommitted(profile, result, order, projected); });
    } catch (const std::exception& fault) {
        DurablePendingEconomy::QueueProjectionRepair(kFlow, kAction, kItem, requestId, "post_commit_exception");
        Log::Warning(
            "[EnergyRefill] Refill is committed; post-commit work will be repaired without retrying the purchase: {}",
            fault.what());
        Log::Warning("[EnergyRefill] Verified refill failed: {}", fault.what());
    }
}

// The arguments are taken by value so that the coroutine owns them across the wait for the server.
Task<> Send(AccountFence fence, EnergyRefillRequest request, Order order) {
    const Stopwatch watch;
    // For outcomes that remain unknown. The entry is resolved with an error code, not as
    // committed, and the player is invited to try again.
    const auto leaveUnconfirmed = [&](const char* code, const char* detail, const char* notice) {
        DurablePendingEconomy::Resolve(kFlow, request.requestId,
                                       {.errorCode = code, .errorMessage = detail, .latencyMs = watch.ElapsedMs()});
        Toast::Show(notice, kNoticeSeconds);
    };
    try {
        const EnergyRefillResult result = co_await fence.backend->RequestEnergyRefill(request);
        // Comes before any look at the result. After an account switch, the answer must change
        // neither the profile nor the stored entry.
        if (!fence.IsCurrent()) {
            Log::Warning(
                "[EnergyRefill] Account changed while refill was in flight; retained the original account outbox.");
        } else if (!result.success) {
            Refuse(request, result, watch.ElapsedMs());
        } else if (!result.requestId.empty() && result.requestId != request.requestId) {
            // An answer with another id proves nothing about this request, so it is not committed.
            // One without an id is accepted as belonging to it.
            leaveUnconfirmed("response_mismatch", "Energy response did not match the request",
                             "Energy refill status is being reconciled. Tap again shortly.");
        } else {
            Commit(*fence.profile, request.requestId, result, order, watch.ElapsedMs());
        }
    } catch (const std::exception& fault) {
        // The same account rule holds for failures: after a switch, the exception is only logged.
        if (fence.IsCurrent()) {
            leaveUnconfirmed("transport_exception", fault.what(),
                             "Connection interrupted. Try the refill again to resume.");
        }
        Log::Warning("[EnergyRefill] Verified refill failed: {}", fault.what());
    }
}

}  // namespace

void CompleteOffline(PlayerProfile& profile, const Order& order) {
    // Read once, so that the checks, the price and the purchase agree on whether this refill is
    // free.
    const bool free = EnergyOnboarding::FirstRefillFree();
    if (order.freeOnly && !free) return;
    EnergyManager::TickRegen(profile);
    // One time serves all three rule calls, so midnight passing between them cannot mix two days'
    // refill counts.
    const DateTime now = Clock::UtcNow();
    const std::string obstacle = EnergyRefillRules::Obstacle(profile, order.terms, free, now);
    // Any other obstacle waits until after the price comparison. A price that has risen is then
    // explained by the toast instead of ending in silence.
    if (obstacle == "refill_unavailable" || obstacle == "daily_limit_reached") return;
    const int price = EnergyRefillRules::Price(profile, order.terms, free, now);
    // An approved 50 against a current 100 stops here, while a lower price goes through. Without
    // an approved price the current one is compared with itself and passes.
    if (price > order.approvedPrice.value_or(price)) return Toast::Show(kPriceChanged, 4);
    if (!obstacle.empty()) return;

    // Lives until the function returns, so the batch spans the purchase, the onboarding mark and
    // the save.
    const Prefs::Batch wholeRefill;
    const EnergyRefillRules::Refill refill = EnergyRefillRules::Buy(profile, order.terms, free, now);
    TrackGemsSpent(refill.price, profile.gems);
    TrackPurchase({.gemsSpent = refill.price,
                   .energyBefore = refill.energyBefore,
                   .energyAfter = refill.energyAfter,
                   .refillAmount = refill.amount,
                   .refillNumberToday = refill.numberToday,
                   .maxRefillsPerDay = order.terms.maxRefillsPerDay});
    if (refill.price == 0) EnergyOnboarding::MarkFirstRefillUsed();
    TutorialPopup::NotifyAction("energy_refilled");
    GameServices::SavePlayer();
    Celebrate(profile, refill.amount, order);
}

Task<> CompleteOnServer(Order order) {
    if (GameServices::SignedInPlayerId().empty()) co_return Toast::Show("Energy refill needs a signed-in account.");
    const std::optional<EnergyRefillRequest> request = RequestFor(order);
    if (!request || request->requestId.empty()) co_return;
    // Stored before sending, so a crash or lost connection leaves a request to resume. A resumed
    // request is put back under its own id.
    DurablePendingEconomy::Put(kFlow, kAction, kItem, request->requestId, ToJsonText(*request));

    // Taken before the wait. If this flight starts at 3 and an account change makes it 4, the flag
    // may belong to a newer flight by the time Send returns, and the comparison leaves it alone.
    const int generation = flightGeneration;
    SetInFlight(true);
    co_await Send(AccountFence::Capture(), *request, order);
    if (generation == flightGeneration) SetInFlight(false);
}

bool HasPendingRequest() { return DurablePendingEconomy::GetPending(kFlow, kAction).has_value(); }

// An unreadable entry counts as not free.
bool IsPendingRequestFree() {
    const auto entry = DurablePendingEconomy::GetPending(kFlow, kAction);
    const auto request = entry ? ReadRequest(*entry) : std::nullopt;
    return request && IsFree(*request);
}

bool IsInFlight() { return inFlight; }

// The send already under way is not cancelled and its stored entry is not touched. The counter
// goes up before the event, so a flight started by a listener already has the new number.
void AbandonFlight() {
    ++flightGeneration;
    SetInFlight(false);
}

}  // namespace qv::EnergyRefillPurchase
