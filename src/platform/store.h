// The platform's store for real-money purchases.
#pragma once

#include <string>

#include "base/event.h"

namespace qv {

class Store {
public:
    // Raised with the product's id.
    static Event<std::string>& PurchaseCompleted();
};

}  // namespace qv
