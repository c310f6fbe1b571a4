// The introduction to the shop, whose cheapest chest is free while it is pending.
#pragma once

namespace qv::ShopOnboarding {

inline constexpr const char* UnlockClearKey = "1-4";

bool IsDone();
bool IsPending();
void NotifyChestClaimed();
void ResetForTutorialReplay();

}  // namespace qv::ShopOnboarding
