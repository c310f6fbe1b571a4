// The guided first gear upgrade.
#pragma once

namespace qv::GearOnboarding {

void NotifyUpgradePerformed();

}  // namespace qv::GearOnboarding
