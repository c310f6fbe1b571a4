// The words that the game and the service's raid functions share: tickets, parties, error names, the claim request
// id, times and the claim's summary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "raid/rules/raid_records.h"
#include "raid/server/raid_cloud_records.h"

namespace qv::RaidServerContract {

inline constexpr int TierContractVersion = 1;
inline constexpr const char* TierCombatRevision = "duzezo-hard-combat-v1";
inline constexpr const char* BalanceRevision = "combat-2026-09-02-v19";

// "r4_" and 5 to 77 letters, digits, "_" or "-".
bool IsValidTicket(std::string_view ticket);
// Trimmed, without empty ids or repeats, in the order first seen.
std::vector<std::string> NormalizeHeroIds(const std::vector<std::string>& heroIds);
// A leader and up to two more heroes.
bool IsValidParty(const std::vector<std::string>& normalized);
bool SameParty(const std::vector<std::string>& a, const std::vector<std::string>& b);

RaidErrorCode MapError(std::string_view serverError);
bool IsTerminalBeginError(std::string_view serverError);
bool IsTerminalSubmissionError(std::string_view serverError);
bool IsQuarantineError(std::string_view serverError);
// "foreground", "outbox_recovery" or "begin_recovery"; anything else is "outbox_recovery".
std::string NormalizeRecoveryOrigin(std::string_view origin);

// "raid_claim_" and 32 hexadecimal digits.
bool IsValidClaimRequestId(std::string_view requestId);
std::string NewClaimRequestId();

// Unix milliseconds to UTC ticks; 0 for a time at or before the epoch, or beyond the calendar.
int64_t MsToTicks(double unixMs);

// "Claimed: 12,000 gold, 2x Epic relic shards", or "Nothing new to claim".
std::string BuildSummary(const RaidCloud::CloudRaidReward& claimed);

}  // namespace qv::RaidServerContract
