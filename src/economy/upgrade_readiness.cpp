/*
 * Checks the backend before the profile and hands the given level back in the refusal; nullopt
 * lets the upgrade proceed.
 */
#include "economy/upgrade_readiness.h"

#include "app/game_services.h"

namespace qv {

std::optional<UpgradeResult> RefuseUnlessReady(const PlayerProfile* profile, int level) {
    if (!GameServices::ActiveBackend()) return UpgradeResult::Refused(level, "Upgrade service is not ready");
    if (!profile) return UpgradeResult::Refused(level, "No profile");
    return std::nullopt;
}

}  // namespace qv
