// The lessons that follow the first battles.
#pragma once

namespace qv {

namespace EarlyRetentionOnboarding {

void ResetForAccountChange();

}  // namespace EarlyRetentionOnboarding
}  // namespace qv
