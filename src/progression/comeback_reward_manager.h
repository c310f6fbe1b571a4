// The supply drop for a player who returns after some days.
#pragma once

#include <string>

namespace qv {

namespace ComebackRewardManager {

void BindAccount(const std::string& playerId);
void RefreshAfterConnectivity();
void ResetForAccountChange();

}  // namespace ComebackRewardManager
}  // namespace qv
