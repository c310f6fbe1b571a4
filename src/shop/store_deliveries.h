// How a purchase paid for in the platform's store reaches the player exactly once. The flow that bought it grants it
// and hands it to `Settle`, which saves the grant together with a note of its transaction and only then finishes it
// in the store. What the store still holds at the next start (a kill came between the payment and the grant, or a
// deferred payment went through) is granted here, unless its note says it already was.
#pragma once

#include <string>

#include "engine/async/task.h"
#include "platform/store.h"

namespace qv {

struct PlayerProfile;

class StoreDeliveries {
public:
    // Saves the profile that holds the purchase's grant, and finishes the purchase once that save has succeeded.
    static Task<bool> Settle(Store::Purchase purchase);
    // Grants and finishes every unfinished purchase of the store, offline. Online they wait: the service cannot check
    // a payment, so it grants nothing that the device says it paid.
    static Task<> DeliverUnfinished();
    // The first scene of a run delivers what the last run left.
    static void DeliverOnceAtStart();

    // Whether the grant of this transaction is saved already.
    static bool WasGranted(const std::string& transactionId);
    // Gives the product's rewards to the player; empty on success, else why not.
    static std::string GrantProduct(PlayerProfile& profile, const std::string& productId);

private:
    static void NoteGranted(const std::string& transactionId);
};

}  // namespace qv
