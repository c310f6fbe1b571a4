// Reports each tapped notification once. A report is stored before it is sent and deleted when it has been delivered,
// so it survives a restart or a failed send. Nothing is stored without the player's consent.
#pragma once

#include <string>

#include "base/event.h"
#include "base/record.h"

namespace qv {

struct PendingPushOpenReport {
    std::string dedupValue;  // the identity of the tap
    std::string kind;
    int notificationId = 0;
    bool warmOpen = false;
    bool scheduleTokenPresent = false;
    bool notificationOwnerFenced = false;
    int64_t occurredUtcTicks = 0;
    QV_RECORD(dedupValue, kind, notificationId, warmOpen, scheduleTokenPresent, notificationOwnerFenced,
              occurredUtcTicks)
};

namespace PushOpenJournal {

// Followed by the owner's hash.
inline constexpr const char* PendingPushOpenReportKeyPrefix = "push.pending_open_report.v2.";

bool WasReported(const std::string& playerId, const std::string& dedupValue);
// False when the journal is full; the tap should then be offered again after the next delivery.
bool TrackPushOpenDurably(const std::string& playerId, const PendingPushOpenReport& report);
void RetryPendingPushOpen(const std::string& playerId);
// A report of the bound account has left the journal.
Event<>& Delivered();
void ClearPushOpenTelemetryForPrivacyOptOut();

}  // namespace PushOpenJournal
}  // namespace qv
