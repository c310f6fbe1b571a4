// The "talent_upgrade" action of RequestTrustedUpgrade: one rank of a hero's faction talent, bought with the hero's
// faction token by the rules that the device spends with offline.
#pragma once

#include "service/functions/function.h"

namespace qv {
struct TrustedUpgradeRequest;
}

namespace qv::service {

FunctionAnswer AnswerTalentUpgrade(FunctionCall& call, const TrustedUpgradeRequest& request);

}  // namespace qv::service
