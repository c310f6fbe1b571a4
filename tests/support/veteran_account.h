// An account of standing in the service's store, as weeks of play leave one: made long ago and its level earned, so
// that what the service grants only to such players (an invite code, a report that weighs) is open to it.
#pragma once

#include <string>

#include "base/date_time.h"

namespace qv::service {
class Store;
}

namespace qv::test {

struct Veteran {
    int level = 12;
    int ageDays = 30;
};

// Adds the account `playerId`, found by the custom id `customId` (so that a guest sign-in with it opens it), and its
// profile at that level.
void AddVeteran(service::Store& store, const std::string& playerId, const std::string& customId, DateTime now,
                Veteran standing = {});

}  // namespace qv::test
