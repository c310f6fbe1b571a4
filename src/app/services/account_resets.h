// What the features must forget when a boot is retried or the account changes, in the order in which they do.
#pragma once

namespace qv::AccountResets {

void ForBootRetry();
// While the old profile is still the current one.
void BeforeLeavingAccount();
void AfterLeavingAccount();

}  // namespace qv::AccountResets
