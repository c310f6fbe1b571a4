// Whether a player may attack the guild raid now, and what the game tells them when not.
#pragma once

#include <cstdint>
#include <string>

#include "raid/rules/raid_records.h"

namespace qv::RaidEntryRules {

// "eligible", or the reason an attack cannot start. `status` may be null.
std::string StartBlockReason(const RaidStatusView* status, bool quarantined, bool pending);
std::string StartBlockMessage(const RaidStatusView* status, const std::string& reason, int64_t nowTicks);
int64_t CountdownTarget(const RaidStatusView* status, const std::string& reason);
// "2d 05h", "3h 07m", "04m 09s", or "soon" without a target.
std::string FormatCountdown(int64_t targetUtcTicks, int64_t nowTicks);
std::string TicketBlockReason(const RaidAttemptTicket* ticket);
std::string OperationBlockReason(const RaidOpResult& result);

}  // namespace qv::RaidEntryRules

namespace qv::RaidDifficultySelectorPolicy {

RaidDifficulty Normalize(RaidDifficulty difficulty);
std::string Label(RaidDifficulty difficulty);
std::string StartButtonLabel(RaidDifficulty difficulty);
std::string StartingLabel(RaidDifficulty difficulty);
bool SupportsHard(const RaidStatusView* status);
bool IsHardUnlocked(const RaidStatusView* status);
// Only the leader of an idle raid, while no start or attempt save is under way.
bool CanChange(const RaidStatusView* status, bool startInFlight, bool savingAttempt);
bool CanChoose(const RaidStatusView* status, RaidDifficulty difficulty, bool startInFlight, bool savingAttempt);
// The selector's hint line.
std::string Hint(const RaidStatusView* status, RaidDifficulty difficulty);

}  // namespace qv::RaidDifficultySelectorPolicy
