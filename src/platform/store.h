// The platform's store for real-money purchases.
#pragma once

#include <string>

#include "engine/async/event.h"

namespace qv {

class Store {
public:
    // Raised with the product's id.
    static Event<std::string>& PurchaseCompleted();
};

}  // namespace qv
