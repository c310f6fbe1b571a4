// The gear equipment actions of RequestTrustedUpgrade: a piece put on a hero ("gear_equip"), a slot emptied
// ("gear_unequip") and the strongest free armour put on ("gear_equip_best"), by the same rules as on the device.
#pragma once

#include <string_view>

#include "service/functions/function.h"

namespace qv {
struct TrustedUpgradeRequest;
}

namespace qv::service {

bool IsGearEquipmentAction(std::string_view action);
FunctionAnswer AnswerGearEquipment(FunctionCall& call, const TrustedUpgradeRequest& request);

}  // namespace qv::service
