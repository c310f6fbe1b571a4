// The install-attribution wrapper.
#pragma once

namespace qv {

namespace TenjinManager {

void ResumeAfterCriticalBoot();
void ResetForAccountDeletion();

}  // namespace TenjinManager
}  // namespace qv
