// The introduction to the shop, whose cheapest chest is free while it is pending.
#pragma once

namespace qv::ShopOnboarding {

inline constexpr const char* UnlockClearKey = "1-4";

bool IsDone();
// The lesson is owed now: the chest is free and the session's introductions allow it.
bool IsPending();
// The cheapest chest is free: earned by clearing the unlocking stage and not yet taken, whether or not its lesson may
// show in this session.
bool IsChestFree();
void NotifyChestClaimed();
void ResetForTutorialReplay();

}  // namespace qv::ShopOnboarding
