// Upgrading skills: offline at once, online through the upgrade queue. The prices and effects are the rules'.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "economy/rules/skill_upgrade_rules.h"
#include "engine/async/task.h"

namespace qv::SkillUpgradeManager {

// Without a target these aim at the next level.
// The task is complete on return. Online the upgrade is queued; offline it is applied and the profile saved.
Task<UpgradeResult> TryUpgradeAsync(std::shared_ptr<PlayerProfile> profile, std::string heroId, int skillIndex,
                                    ItemCategory tomeType, std::optional<int> targetLevel = {});
UpgradeResult TryUpgradeLocal(PlayerProfile& profile, std::string_view heroId, int skillIndex, ItemCategory tomeType,
                              std::optional<int> targetLevel = {});
// With the offline backend only, and without saving.
UpgradeResult TryUpgrade(PlayerProfile& profile, std::string_view heroId, int skillIndex, ItemCategory tomeType);

}  // namespace qv::SkillUpgradeManager
