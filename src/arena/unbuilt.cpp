/*
 * Gives ArenaAttemptRefillButton::Bind an empty body: binding a button does nothing.
 */
#include "arena/arena_attempt_refill_button.h"

namespace qv {

void ArenaAttemptRefillButton::Bind(const Ref<Button>&) {}

}  // namespace qv
