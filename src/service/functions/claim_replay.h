// Claims whose refusals depend on a state that changes (a tier not yet reached, a drop not yet arrived) keep only
// their grants under their request id: the same claim sent again gets its grant back, marked as already processed,
// while a refused one is judged again, so that a refusal never outlives its cause. Such claims register as reads and
// call these two instead of leaving the request id to the frame.
#pragma once

#include <optional>

#include "base/json.h"

namespace qv::service {

struct FunctionCall;

// The granted answer of this request id, or a refusal when the id was granted for another body; nothing when the
// claim is to be judged.
std::optional<Json> ReplayedClaim(const FunctionCall& call);
void KeepGrantedClaim(FunctionCall& call, const Json& answer);

}  // namespace qv::service
