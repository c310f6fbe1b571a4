// The platform's store for real-money purchases.
//
// The game asks the current store to buy a product id and waits for one of four outcomes. A store that cannot sell
// (the desktop's) answers `Failed` with the code `kUnavailable` and a message for the player, having charged nothing.
// Whatever a completed purchase grants is the backend's business: the store only reports that it was paid for, and
// `PurchaseCompleted` is raised once the grant has been applied.
//
// A paid purchase stays unfinished in the store until the game calls `Finish`, which it does only once the grant has
// been saved. The store delivers its unfinished purchases again (`Unfinished`, at every start and whenever
// `UnfinishedArrived` is raised), so a purchase that a kill cut short between the payment and the grant still arrives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/enum.h"
#include "base/event.h"
#include "engine/async/task.h"

namespace qv {

class Store {
public:
    QV_NESTED_ENUM(Outcome, Completed, Deferred, Cancelled, Failed);

    // The answer to one purchase.
    struct Purchase {
        Outcome outcome = Outcome::Failed;
        std::string productId;
        // The store's own id of the payment; empty unless completed or deferred.
        std::string transactionId;
        // A short snake_case reason, empty when the store gives none.
        std::string errorCode;
        // A sentence the player may be shown.
        std::string message;
    };

    // The error code of a store that takes no money.
    static constexpr const char* kUnavailable = "purchases_unavailable";
    static constexpr const char* kUnavailableMessage =
        "Purchases for real money are not available in this version of the game. Nothing was charged.";

    virtual ~Store() = default;

    // The store in use. A test may put a scripted one in its place; whoever captured the old one sees it replaced.
    static std::shared_ptr<Store>& Current();

    // Whether this store can take payments at all.
    virtual bool CanPurchase() const { return false; }
    // The product's price as the store shows it, or empty when the store knows none (the catalogue's text is shown).
    virtual std::string LocalizedPrice(const std::string& productId) const { return {}; }
    // Buys one product. The desktop store refuses at once.
    virtual Task<Purchase> Buy(std::string productId);

    // The purchases paid for and not yet finished, oldest first.
    virtual std::vector<Purchase> Unfinished() const { return {}; }
    // The purchase's grant is saved: the store forgets it and delivers it no more.
    virtual void Finish(const std::string& transactionId) {}
    // Raised when purchases that nobody is waiting for are ready to be delivered (one approved later, a store put in
    // place with purchases left over).
    static Event<>& UnfinishedArrived();

    // Raised with the product's id once a purchase has been granted to the player.
    static Event<std::string>& PurchaseCompleted();
};

}  // namespace qv
