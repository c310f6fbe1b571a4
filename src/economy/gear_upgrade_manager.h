// Gear levels: upgrading a piece, and putting it on a hero. What each level costs and adds is the rules'.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "economy/rules/gear_upgrade_rules.h"
#include "engine/async/task.h"

namespace qv {

namespace GearUpgradeManager {

// Upgrading. `gear` may be a copy: the piece that changes is the profile's own with the same instance id.
// The task is complete on return. Online the upgrade is queued; offline it is applied and the profile saved.
Task<GearUpgradeResult> TryUpgradeAsync(std::shared_ptr<PlayerProfile> profile, OwnedGearData gear, int targetLevel);
Task<GearUpgradeResult> TryUpgradeAsync(std::shared_ptr<PlayerProfile> profile, OwnedGearData gear);
GearUpgradeResult TryUpgradeLocalResult(PlayerProfile& profile, const OwnedGearData& gear, int targetLevel);
bool TryUpgradeLocal(PlayerProfile& profile, const OwnedGearData& gear);
// One level, with the offline backend only, and without saving.
bool TryUpgrade(PlayerProfile& profile, const OwnedGearData& gear);

// Equipping. Offline the caller saves the profile. Online, an action that got no final answer is sent again under the
// same request id when it is repeated, and blocks every other gear action until then.
Task<TrustedUpgradeResult> EquipAsync(std::shared_ptr<PlayerProfile> profile, std::string heroId,
                                      std::string instanceId);
Task<TrustedUpgradeResult> UnequipAsync(std::shared_ptr<PlayerProfile> profile, std::string heroId, GearSlot slot);
Task<TrustedUpgradeResult> EquipBestAsync(std::shared_ptr<PlayerProfile> profile, std::string heroId);
bool IsRetryable(std::string_view errorCode);
void ClearPending();

}  // namespace GearUpgradeManager
}  // namespace qv
