// Whether a skill or leader upgrade can be asked for at all.
#pragma once

#include <optional>

#include "economy/rules/tome_upgrade.h"

namespace qv {

// The refusal of an upgrade that is asked for with no backend or no profile.
std::optional<UpgradeResult> RefuseUnlessReady(const PlayerProfile* profile, int level);

}  // namespace qv
