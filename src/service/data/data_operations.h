// The operations on a player's own data and on the title's: user data, title data, player events and the time.
#pragma once

#include "base/json.h"
#include "service/operation.h"

namespace qv::service {

// The keys that the game writes itself; every other part of the profile changes only through a function.
inline constexpr const char* kClientOwnedKeys[] = {"displayName", "tutorialComplete", "tutorialStep"};
inline constexpr size_t kMaxKeysPerWrite = 10;

Json GetUserData(OperationCall& call);
Json UpdateUserData(OperationCall& call);
Json GetTitleData(OperationCall& call);
Json WritePlayerEvent(OperationCall& call);
Json GetTime(OperationCall& call);

}  // namespace qv::service
