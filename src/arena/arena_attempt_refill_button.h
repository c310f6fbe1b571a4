// Turns a button into the one that buys arena attempts.
#pragma once

#include "base/lifetime.h"

namespace qv {

class Button;

class ArenaAttemptRefillButton {
public:
    static void Bind(const Ref<Button>& button);
};

}  // namespace qv
