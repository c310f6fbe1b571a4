#include "platform/store.h"

namespace qv {

Event<std::string>& Store::PurchaseCompleted() {
    static Event<std::string> event;
    return event;
}

}  // namespace qv
