// The Orrery Essence exchange: five offers bought with the essence that excess shards became. Online every exchange is
// journaled before it is sent, so that an exchange whose answer was lost is sent again with the same request id.
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/format.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "economy/durable_pending_economy.h"
#include "engine/ui/ui.h"
#include "summon/roulette_controller.h"
#include "summon/roulette_style.h"
#include "summon/rules/roulette_screen_texts.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/locked_button.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

namespace Texts = RouletteScreenTexts;

// Runs the essence shop popup: it lists the offers, locks those that the balance cannot pay, and
// exchanges one at a time. A tap becomes a request, new or taken from the journal, and its answer
// is settled as a success or a refusal before the buttons are drawn again. The offer list and the
// in-flight flag are shared by these steps; the flag holds off a second exchange and the closing
// of the popup. Code that resumes after a server call checks that the screen is still alive before
// it touches it.
constexpr const char* kFlow = "orrery_essence";
// Flow and action together find the journal entry again, so reading and writing must use the same
// pair. The offer is not part of the lookup, which is why an entry for one offer also holds up the
// others.
constexpr const char* kAction = "exchange";

int CurrentOrreryEssenceBalance() {
    const auto profile = GameServices::Player();
    return profile ? std::max(0, profile->orreryEssenceBalance) : 0;
}

// The answer must echo the request's ids and versions and give exactly what the offer promised.
// For an offer of 50, a charge of 40 fails as surely as one of 60.
bool Matches(const OrreryEssenceExchangeRequest& request, const OrreryEssenceOffer& offer,
             const OrreryEssenceExchangeResult& answer) {
    return answer.requestId == request.requestId && answer.offerId == request.offerId &&
           answer.schemaVersion == request.schemaVersion && answer.catalogVersion == request.catalogVersion &&
           answer.essenceSpent >= 0 && answer.essenceSpent <= request.maxEssenceCost &&
           answer.essenceSpent == offer.essenceCost && answer.orreryEssenceBalance >= 0 &&
           answer.rewardItemKey == offer.rewardItemKey && answer.rewardAmount == offer.rewardAmount;
}

struct DefinitiveText {
    const char* status;
    const char* toast;
};

// Compares exact lower-case codes, so the caller trims and lowers the code first. A code not
// listed gets the general wording at the end.
DefinitiveText DefinitiveFor(const std::string& code) {
    if (code == "insufficient_orrery_essence")
        return {"NOT ENOUGH ORRERY ESSENCE", "Not enough Orrery Essence for that reward."};
    if (code == "essence_price_changed" || code == "unknown_offer")
        return {"OFFERS UPDATED • REVIEW THE CATALOG", "The Essence offers changed. Review them before exchanging."};
    if (code == "reward_policy_mismatch" || code == "schema_mismatch")
        return {"ORRERY UPDATE IS STILL SYNCING", "The Orrery update is still syncing. No Essence was spent."};
    if (code == "state_too_large")
        return {"EXCHANGE TEMPORARILY UNAVAILABLE", "Your reward history is being reconciled. No Essence was spent."};
    return {"SAVED EXCHANGE CLEARED • CHOOSE AGAIN",
            "That exchange was safely cleared. Review the offer before choosing again."};
}

// The exchange to send: the journaled one of an earlier sitting for this offer, or a new one, journaled first when
// online. Nothing when a journaled exchange stands in its way.
std::optional<OrreryEssenceExchangeRequest> ExchangeRequestFor(const OrreryEssenceOffer& offer, bool online) {
    // Offline the journal is neither read nor written, and each tap makes a new request.
    if (const auto entry = online ? DurablePendingEconomy::GetPending(kFlow, kAction) : std::nullopt) {
        std::optional<OrreryEssenceExchangeRequest> request =
            FromJsonText<OrreryEssenceExchangeRequest>(entry->payload);
        // A payload that cannot be read, or whose id differs from its entry's, is not sent. The
        // entry is left as it is.
        if (!request || request->requestId != entry->requestId) {
            Toast::Show("Saved Essence exchange needs account recovery.", 3.5f);
            return std::nullopt;
        }
        if (request->offerId != offer.offerId) {
            Toast::Show("Finish the pending Essence exchange first.", 3.5f);
            return std::nullopt;
        }
        // The journaled request goes out as it was written, with its old id and cost ceiling, even
        // if the offer's price has changed since.
        return request;
    }
    // The price on the offer becomes the ceiling, and an answer that charges more is turned down
    // by `Matches`.
    const OrreryEssenceExchangeRequest request{
        .requestId = Guid::New(), .offerId = offer.offerId, .maxEssenceCost = offer.essenceCost};
    if (online) DurablePendingEconomy::Put(kFlow, kAction, offer.offerId, request.requestId, ToJsonText(request));
    return request;
}

}  // namespace

void RouletteController::OpenOrreryEssenceShop() {
    if (!_orreryEssencePopup || _spinning || _requestInFlight) return;
    _orreryEssencePopup.Active(true).ToFront();
    // The free-spin pointer would stand over the exchange; it comes back with the next opening.
    TutorialPopup::HideIfSequenceStartsWith("roulette_free_spin", "handoff");
    _orreryEssenceStatusText.SetText("SELECT A REWARD • EXCHANGES ARE FINAL");
    RefreshOrreryEssenceCatalogUi();
    AnalyticsTracker::Track("orrery_essence_shop_open",
                            {{"balance", CurrentOrreryEssenceBalance()}, {"reward_policy_version", 1}});
    // Not awaited: the popup is already drawn from the offers at hand, and is drawn again if the
    // server's catalog is accepted.
    RefreshOrreryEssenceCatalogFromServer();
}

void RouletteController::CloseOrreryEssenceShop() {
    // The popup stays open while an exchange runs, so that its outcome is shown where the player
    // tapped.
    if (_orreryEssenceRequestInFlight || !_orreryEssencePopup) return;
    _orreryEssencePopup.Active(false);
}

void RouletteController::RefreshOrreryEssenceCatalogUi() {
    if (_orreryEssenceOffers.empty()) _orreryEssenceOffers = RouletteManager::BuildEssenceCatalog();
    const int balance = CurrentOrreryEssenceBalance();
    RefreshOrreryEssenceBalanceUi();
    for (size_t i = 0; i < _orreryEssenceOfferButtons.size(); ++i) {
        // A button beyond the end of the list gets a null offer, which locks it without a reason.
        const OrreryEssenceOffer* offer = i < _orreryEssenceOffers.size() ? &_orreryEssenceOffers[i] : nullptr;
        if (i < _orreryEssenceOfferLabels.size()) _orreryEssenceOfferLabels[i].SetText(Texts::EssenceOfferLabel(offer));
        // With a balance of 60, the built-in offers at 20, 30 and 50 open, while those at 100 and
        // 200 are locked and say why. During an exchange all are locked, without a reason.
        const bool affordable = offer && balance >= offer->essenceCost;
        const std::string why =
            !offer || _orreryEssenceRequestInFlight
                ? ""
                : fmt::format("Not enough Orrery Essence: {} of {}.", Grouped(balance), Grouped(offer->essenceCost));
        LockedButton::Set(_orreryEssenceOfferButtons[i], !affordable || _orreryEssenceRequestInFlight,
                          RouletteStyle::kButtonRectYellow, affordable ? "" : why);
    }
}

void RouletteController::RefreshOrreryEssenceBalanceUi() {
    const int balance = CurrentOrreryEssenceBalance();
    if (_orreryEssenceText) _orreryEssenceText.SetText(Texts::EssenceChipText(balance));
    if (_orreryEssencePopupBalance) _orreryEssencePopupBalance.SetText(Texts::EssencePopupBalance(balance));
}

void RouletteController::ExchangeOrreryEssenceAtSlot(int slot) {
    // `ExchangeAsync` indexes the list unchecked, so the slot has to be tested here.
    if (_orreryEssenceRequestInFlight || slot < 0 || slot >= static_cast<int>(_orreryEssenceOffers.size())) return;
    ExchangeAsync(slot);
}

Task<bool> RouletteController::ExchangeAsync(int slot) {
    // A copy, because a catalog refresh may replace the list while this waits for the server, and
    // a reference into it would then dangle.
    const OrreryEssenceOffer offer = _orreryEssenceOffers[slot];
    const AccountFence fence = AccountFence::Capture();
    if (!fence.IsCurrent()) co_return false;
    const bool online = !fence.backend->IsOffline();
    const std::optional<OrreryEssenceExchangeRequest> request = ExchangeRequestFor(offer, online);
    if (!request) co_return false;
    const Stopwatch latency;
    // Nothing is awaited between the check in `ExchangeOrreryEssenceAtSlot` and this line, so a
    // second tap cannot slip in. The returns further down that skip the clearing of the flag are
    // taken only when the screen is gone.
    _orreryEssenceRequestInFlight = true;
    _orreryEssenceStatusText.SetText("EXCHANGING…");
    RefreshOrreryEssenceCatalogUi();
    bool exchanged = false;
    try {
        const OrreryEssenceExchangeResult answer = co_await fence.backend->ExchangeOrreryEssence(*request);
        if (!IsAlive()) co_return false;
        // If the account has changed during the wait, the answer is dropped: it is not applied to
        // the profile, and the journal entry is not resolved.
        if (!fence.IsCurrent()) {
        } else if (answer.success) {
            exchanged = SettleExchange(*request, offer, answer, fence, online, latency);
        } else if (!co_await SettleRefusedExchange(*request, answer, online, latency.ElapsedMs())) {
            co_return false;
        }
    } catch (const std::exception& fault) {
        // When the call itself throws, the outcome is unknown. Online the journal entry is left
        // unresolved, so the next tap on this reward finds it and repeats the same request id.
        Log::Warning("[OrreryEssence] Exchange failed: {}", fault.what());
        if (!IsAlive()) co_return false;
        _orreryEssenceStatusText.SetText("CONNECTION INTERRUPTED • TAP AGAIN TO RESUME");
        Toast::Show("Connection interrupted. Tap the same reward to resume.", 3.5f);
    }
    _orreryEssenceRequestInFlight = false;
    RefreshOrreryEssenceCatalogUi();
    co_return exchanged;
}

// A committed answer: checked against the request and the offer, then applied, journaled and shown. True once applied.
bool RouletteController::SettleExchange(const OrreryEssenceExchangeRequest& request, const OrreryEssenceOffer& offer,
                                        const OrreryEssenceExchangeResult& answer, const AccountFence& fence,
                                        bool online, const Stopwatch& latency) {
    // A mismatch applies nothing and leaves the journal entry unresolved, so another tap asks
    // again with the same request.
    if (!Matches(request, offer, answer)) {
        _orreryEssenceStatusText.SetText("RESULT IS BEING RECONCILED • TAP AGAIN");
        Toast::Show("Essence exchange status is being reconciled.", 3.5f);
        return false;
    }
    // Applied before the entry is resolved: should this throw, the entry is still pending and the
    // exchange can be sent again.
    ApplyExchangeAnswer(request, offer, answer, *fence.profile);
    // Offline there is no entry to resolve, and the changed profile is saved instead.
    if (online)
        DurablePendingEconomy::Resolve(kFlow, request.requestId,
                                       {.committed = true,
                                        .alreadyProcessed = answer.alreadyProcessed,
                                        .errorCode = answer.errorCode,
                                        .errorMessage = answer.errorMessage,
                                        .latencyMs = latency.ElapsedMs()});
    else
        fence.backend->SavePlayerProfile(fence.profile);
    AnalyticsTracker::Track("orrery_essence_exchange", {{"offer_id", offer.offerId},
                                                        {"essence_spent", offer.essenceCost},
                                                        {"essence_balance", answer.orreryEssenceBalance},
                                                        {"reward_item_key", offer.rewardItemKey},
                                                        {"reward_amount", offer.rewardAmount},
                                                        {"already_processed", answer.alreadyProcessed}});
    const std::string name = Texts::OfferDisplayName(&offer);
    _orreryEssenceStatusText.SetText("EXCHANGE COMPLETE • " + name);
    Toast::Show(name + " received!", 3);
    RefreshDynamic();
    return true;
}

// The balances from the server's profile, or else from the answer's own figures, and the catalog it sent.
void RouletteController::ApplyExchangeAnswer(const OrreryEssenceExchangeRequest& request,
                                             const OrreryEssenceOffer& offer, const OrreryEssenceExchangeResult& answer,
                                             PlayerProfile& profile) {
    if (answer.trustedProfile && answer.trustedProfile->success) {
        profile.ApplyTrustedSnapshot(*answer.trustedProfile, true, false);
    } else {
        // These are final balances, not differences, so an answer that comes twice for one
        // exchange does not pay the reward twice.
        profile.orreryEssenceBalance = std::max(0, answer.orreryEssenceBalance);
        // The essence is held both as a field and as an item count, and the two have to be set
        // together.
        profile.SetItemCount(RouletteManager::ORRERY_ESSENCE_ITEM_KEY, profile.orreryEssenceBalance);
        profile.SetItemCount(offer.rewardItemKey, std::max(0, answer.rewardItemBalance));
    }
    // An empty catalog or one of another version is ignored, and the offers at hand stay. An
    // accepted one replaces the profile's list and the screen's together.
    if (answer.catalog && answer.catalog->catalogVersion == request.catalogVersion && !answer.catalog->offers.empty()) {
        profile.orreryEssenceCatalog = answer.catalog->offers;
        _orreryEssenceOffers = answer.catalog->offers;
    }
}

// A refusal: journaled, and the balance and the offers read again where it says why. False once the screen is gone.
Task<bool> RouletteController::SettleRefusedExchange(OrreryEssenceExchangeRequest request,
                                                     OrreryEssenceExchangeResult answer, bool online,
                                                     int64_t latencyMs) {
    // The request and the answer are taken by value, so that the coroutine owns them across its
    // waits. A refusal without a code is treated as `empty_response`.
    const std::string code = OrElse(answer.errorCode, "empty_response");
    if (online)
        DurablePendingEconomy::Resolve(
            kFlow, request.requestId, {.errorCode = code, .errorMessage = answer.errorMessage, .latencyMs = latencyMs});
    // An earlier attempt has already settled this id, so the balance is fetched from the server
    // rather than worked out from this refusal.
    if (code == "request_already_finalized") {
        co_await GameServices::Instance()->RefreshTrustedProfileAsync(true);
        if (!IsAlive()) co_return false;
        _orreryEssenceStatusText.SetText("EXCHANGE ALREADY COMPLETED • BALANCE REFRESHED");
        Toast::Show("That exchange was already completed. Your balance was refreshed.", 3.5f);
        RefreshDynamic();
    } else if (DurablePendingEconomy::IsDefinitiveNoChange(code, answer.errorMessage)) {
        if (online) co_await GameServices::Instance()->RefreshTrustedProfileAsync(true);
        if (!IsAlive()) co_return false;
        // The in-flight flag is still set here, so this redraw keeps the buttons locked until
        // `ExchangeAsync` clears it and draws them once more.
        co_await RefreshOrreryEssenceCatalogFromServer();
        if (!IsAlive()) co_return false;
        // A code such as " Unknown_Offer " becomes "unknown_offer" and so finds the wording for
        // changed offers.
        const DefinitiveText text = DefinitiveFor(ToLower(Trim(code)));
        _orreryEssenceStatusText.SetText(text.status);
        Toast::Show(text.toast, 3.5f);
        RefreshDynamic();
    } else {
        // Neither finished nor known to have changed nothing, so the player is asked to tap again
        // rather than to choose anew.
        _orreryEssenceStatusText.SetText("CONNECTION INTERRUPTED • TAP AGAIN TO RESUME");
        Toast::Show(OrElse(answer.errorMessage, "Essence exchange interrupted."), 3.5f);
    }
    co_return true;
}

Task<bool> RouletteController::RefreshOrreryEssenceCatalogFromServer() {
    const AccountFence fence = AccountFence::Capture();
    if (!fence.IsCurrent()) co_return false;
    try {
        const OrreryEssenceCatalogResult answer = co_await fence.backend->GetOrreryEssenceCatalog();
        // Liveness is tested first, before anything else is looked at. Only version 1 of both
        // catalog and reward policy is accepted; otherwise the balance and the offers stay as they
        // were.
        if (!IsAlive() || !fence.IsCurrent() || !answer.success || answer.catalogVersion != 1 ||
            answer.rewardPolicyVersion != 1)
            co_return false;
        fence.profile->orreryEssenceBalance = std::max(0, answer.orreryEssenceBalance);
        fence.profile->SetItemCount(RouletteManager::ORRERY_ESSENCE_ITEM_KEY, fence.profile->orreryEssenceBalance);
        // An empty list still updates the balance but keeps the offers already held.
        if (!answer.offers.empty()) {
            fence.profile->orreryEssenceCatalog = answer.offers;
            _orreryEssenceOffers = answer.offers;
        }
        RefreshOrreryEssenceCatalogUi();
        co_return true;
    } catch (const std::exception& fault) {
        // The fault ends here, since the opening of the shop does not wait for this task and could
        // not catch it. No member is touched, as the screen may be gone.
        Log::Warning("[OrreryEssence] Catalog refresh failed: {}", fault.what());
    }
    co_return false;
}

}  // namespace qv
