// The operations on a player's own data and on the title's: user data, title data, player events and the time.
#pragma once

#include "base/date_time.h"
#include "base/json.h"
#include "service/operation.h"

namespace qv::service {

// The keys that the game writes itself; every other part of the profile changes only through a function.
inline constexpr const char* kClientOwnedKeys[] = {"displayName", "tutorialComplete", "tutorialStep"};
inline constexpr size_t kMaxKeysPerWrite = 10;

// What the service keeps of the game's analytics events: bodies of at most 8 KiB, at most 500 from one account in an
// hour; and in all (the retention job's), 30 days and the newest million. The router bounds them as they arrive from
// an address and into the whole service too (`RateLimits::eventsPerAddress` and `events`).
namespace EventLimits {
inline constexpr size_t kMaxBodyBytes = 8 * 1024;
inline constexpr int64_t kPerAccountInWindow = 500;
inline constexpr TimeSpan kAccountWindow = TimeSpan::FromHours(1);
}  // namespace EventLimits

Json GetUserData(OperationCall& call);
Json UpdateUserData(OperationCall& call);
Json GetTitleData(OperationCall& call);
Json WritePlayerEvent(OperationCall& call);
Json GetTime(OperationCall& call);

}  // namespace qv::service
