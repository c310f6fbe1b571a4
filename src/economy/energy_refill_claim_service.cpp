/*
 * Takes a refill request through its checks and a confirmation popup, then hands it to
 * EnergyRefillPurchase. Start serves both the paid and the free entry point: it resumes a pending
 * online request, or else prices a new refill and asks the player. The approved price travels in
 * the Order, so the purchase can be held to what the player saw. An open confirmation and a
 * request in flight both block a new start.
 */
#include "economy/energy_refill_claim_service.h"

#include "app/game_services.h"
#include "base/clock.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"
#include "economy/energy_refill_purchase.h"
#include "tutorial/energy_onboarding.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/resource_bar.h"
#include "ui/common/toast.h"

namespace qv::EnergyRefillClaimService {
namespace {

using EnergyRefillPurchase::Order;
int RefillsToday(const PlayerProfile& profile) { return EnergyRefillRules::RefillsToday(profile, Clock::UtcNow()); }

// Set while the question is open, which makes CanRequestRefill false. Either answer clears it, as
// does an account change.
Ref<ConfirmPopup> confirmation;

void Complete(const Order& order) {
    const auto profile = GameServices::Player();
    // The popup may have been open for a while since the checks in Start, so the player and the
    // flight are checked again.
    if (!profile || IsRequestInFlight()) return;
    if (GameServices::IsOffline()) {
        EnergyRefillPurchase::CompleteOffline(*profile, order);
    } else {
        EnergyRefillPurchase::CompleteOnServer(order);
    }
}

// Empty when the refill can be bought.
std::string Obstacle(const PlayerProfile& profile, const Order& order, int price) {
    const int limit = std::max(0, order.terms.maxRefillsPerDay);
    if (profile.maxEnergy < 1) return "Energy refill unavailable";
    if (RefillsToday(profile) >= limit) return fmt::format("Daily refill limit reached ({}/day)", limit);
    // A free-only order skips the gem check. If it turns out to have a price, Start turns it down
    // without a message.
    if (!order.freeOnly && profile.gems < price) return fmt::format("Not enough gems ({} / {})", profile.gems, price);
    return {};
}

std::string Question(const PlayerProfile& profile, const Terms& terms, int price) {
    const std::string wallet = "You have: " + ResourceBar::FormatNumber(profile.gems) + " Gems";
    if (price == 0) return "Refill your Energy to full - <color=#7FE0CD>FREE</color> this time!\n\n" + wallet;
    // The count includes the refill being offered: with one already bought today and a limit of 5,
    // it reads 2/5.
    return fmt::format("Buy +{} Energy for {} Gems?\n\nDaily refill: {}/{}\n{}", profile.maxEnergy, price,
                       RefillsToday(profile) + 1, terms.maxRefillsPerDay, wallet);
}

void AskToConfirm(const PlayerProfile& profile, Order order, int price) {
    // A price of 0 turns even an ordinary order into a free-only one. Should the free offer be
    // gone by the time of purchase, the refill is then refused instead of charged.
    order.freeOnly = price == 0;
    order.approvedPrice = price;
    // The account is captured when the question opens, so an answer given after a switch buys
    // nothing on the new account.
    const auto onConfirm = [order, fence = AccountFence::Capture()] {
        confirmation = nullptr;
        if (fence.IsCurrent()) return Complete(order);
        Log::Warning("[EnergyRefill] Ignored a confirmation opened by a previous account context.");
        Toast::Show("Account changed. Open Energy Refill again.", 3.5f);
    };
    confirmation = ConfirmPopup::Show({.title = "ENERGY REFILL",
                                       .message = Question(profile, order.terms, price),
                                       .confirmLabel = price == 0 ? "CLAIM" : "BUY",
                                       .cancelLabel = "CANCEL",
                                       .onConfirm = onConfirm,
                                       .onCancel = [] { confirmation = nullptr; }});
}

bool Start(const Order& order) {
    if (!CanRequestRefill()) return false;
    if (!GameServices::ActiveBackend()) {
        Toast::Show("Energy refill service is not ready.", 3);
        return false;
    }
    // A pending request is resumed without pricing or asking again, since it carries its own id
    // and price cap. A free-only order does not resume a paid one.
    if (GameServices::IsOnline() && EnergyRefillPurchase::HasPendingRequest()) {
        if (order.freeOnly && !EnergyRefillPurchase::IsPendingRequestFree()) return false;
        Complete(order);
        return true;
    }
    // CanRequestRefill has already established that there is a player.
    const auto profile = GameServices::Player();
    EnergyManager::TickRegen(*profile);
    const int price =
        EnergyRefillRules::Price(*profile, order.terms, EnergyOnboarding::FirstRefillFree(), Clock::UtcNow());
    if (const std::string obstacle = Obstacle(*profile, order, price); !obstacle.empty()) {
        Toast::Show(obstacle);
        return false;
    }
    if (order.freeOnly && price > 0) return false;
    AskToConfirm(*profile, order, price);
    return true;
}

}  // namespace

bool IsRequestInFlight() { return EnergyRefillPurchase::IsInFlight(); }
bool CanRequestRefill() { return !IsRequestInFlight() && !confirmation && GameServices::Player(); }

bool CanClaimFreeRefill() {
    if (!CanRequestRefill()) return false;
    // A pending request takes precedence over the onboarding offer: it counts as claimable only if
    // it was itself created as free.
    if (EnergyRefillPurchase::HasPendingRequest()) return EnergyRefillPurchase::IsPendingRequestFree();
    const auto profile = GameServices::Player();
    // The default limit applies because a free request passes no terms of its own.
    return EnergyOnboarding::FirstRefillFree() && profile->maxEnergy > 0 &&
           RefillsToday(*profile) < DefaultMaxRefillsPerDay;
}

bool TryRequestRefill(Terms terms, Completion onCompleted) {
    return Start({.terms = terms, .onCompleted = std::move(onCompleted)});
}

bool TryRequestFreeRefill(Completion onCompleted) {
    return Start({.freeOnly = true, .onCompleted = std::move(onCompleted)});
}

// Closes an open question without an answer and releases the in-flight state. A stored pending
// request is not removed here.
void ResetForAccountChange() {
    Widget(std::exchange(confirmation, nullptr)).Destroy();
    EnergyRefillPurchase::AbandonFlight();
}

Event<bool>& RequestStateChanged() {
    static Event<bool> event;
    return event;
}

}  // namespace qv::EnergyRefillClaimService
