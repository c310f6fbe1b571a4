/*
 * Holds the current store and the two events as function statics, and gives the base store's
 * refusal of a purchase.
 */
#include "platform/store.h"

namespace qv {

std::shared_ptr<Store>& Store::Current() {
    static auto current = std::make_shared<Store>();
    return current;
}

Task<Store::Purchase> Store::Buy(std::string productId) {
    // The answer is ready at once and names the product asked for.
    return FromResult(Purchase{.outcome = Outcome::Failed,
                               .productId = std::move(productId),
                               .errorCode = kUnavailable,
                               .message = kUnavailableMessage});
}

Event<>& Store::UnfinishedArrived() {
    static Event<> event;
    return event;
}

Event<std::string>& Store::PurchaseCompleted() {
    static Event<std::string> event;
    return event;
}

}  // namespace qv
