// RecoverPendingEconomy: finishes the player's interrupted economy transactions. Every function here commits its whole
// effect, profile and answer together, before it answers, so no transaction is ever left half done: each pass finds
// the account idle and says so.
#include "service/functions/function.h"

namespace qv::service {
namespace {

FunctionAnswer RecoverPendingEconomy(FunctionCall&) {
    return FunctionAnswer::Result(Json::Object({{"success", true},
                                                {"attempted", false},
                                                {"terminal", true},
                                                {"committed", false},
                                                {"failed", false},
                                                {"morePending", false},
                                                {"profileSyncPending", false},
                                                {"flow", ""},
                                                {"errorCode", ""},
                                                {"retryAfterMs", 0}}));
}

const FunctionRegistration registration{Read("RecoverPendingEconomy", RecoverPendingEconomy)};

}  // namespace
}  // namespace qv::service
