// The comeback supply drop: after a long absence the service arms one drop for the account, ready a while later, and
// the player collects it once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/records/reward_records.h"

namespace qv {

struct PlayerProfile;

namespace ComebackSupplyDrop {

// Days away after which a returning player is armed.
constexpr int kAbsenceHours = 72;
// How long the drop takes to arrive once armed.
constexpr int kReadyDelaySeconds = 7'200;
constexpr int kPreviewVersion = 1;
inline constexpr std::string_view kPolicyId = "comeback_supply_v1";

// 1,500 gold, 30 gems and 10 iron ore.
std::vector<ServerLootDrop> Drops();
void Grant(PlayerProfile& profile, const std::vector<ServerLootDrop>& drops);

// A drop that names exactly one thing: gold as "Gold", gems as "Gems", or an item by its key; never energy.
bool IsDeterministicDrop(const ServerLootDrop& drop);
// A copy of 1 to 16 deterministic drops; false (and what was copied so far) at the first that is not.
bool TryCloneDeterministicDrops(const std::vector<ServerLootDrop>* source, std::vector<ServerLootDrop>& clone);
bool IsValidRequestId(std::string_view id);
bool IsSafeRewardPolicyId(std::string_view id);
// "Supply drop: 1500 Gold, 30 Gems, 10 Iron Ore", or "Supply drop collected!" when nothing counts.
std::string SummarizeDrops(const std::vector<ServerLootDrop>& drops);
// 2:00:00, 59:59, 0:59; empty below one second.
std::string RemainingText(int seconds);

}  // namespace ComebackSupplyDrop
}  // namespace qv
