// What the journal's files share: the bound owner, the journal in memory, and the steps of its changes.
#pragma once

#include "economy/durable_pending_economy.h"

namespace qv::DurablePendingEconomy::detail {

struct State {
    std::string ownerToken;
    std::optional<Journal> journal;
};
State& Bound();

// Binds to the signed-in player unless a journal is in memory; an empty journal at worst.
Journal& EnsureBound();
void Save();

std::string Iso(DateTime moment);
// Unreadable as now, and so is a moment further ahead than any wait the journal sets.
DateTime DueTime(std::string_view stored, DateTime now);
bool IsDueForQuarantine(const Entry& entry, DateTime now);
bool IsLive(const Entry& entry);
// Quarantines without saving, for the steps that save once at their end.
void QuarantineInPlace(Entry& entry, std::string_view reason, DateTime now);
std::string HashRequest(std::string_view requestId);
void QueueRepair(Journal& journal, const Entry& entry, std::string_view errorCode, DateTime now);

}  // namespace qv::DurablePendingEconomy::detail
