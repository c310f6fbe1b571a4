// An upgrade that the game showed and the server did not keep is never taken back in silence.
#include "base/log.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/rules/upgrade_queue_rules.h"
#include "ui/common/toast.h"

namespace qv::OptimisticUpgradeCoordinator {

void TellUpgradeUndone(const std::string& subject, const std::string& reason) {
    if (subject.empty()) return;
    const std::string notice = UpgradeQueueRules::UndoneNotice(subject, reason);
    Log::Warning("[OptimisticUpgrade] {}", notice);
    Toast::Show(notice, 5);
}

}  // namespace qv::OptimisticUpgradeCoordinator
