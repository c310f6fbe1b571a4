// How long an account has been kept, by the service's clock at its creation: what the standings that only time and
// play earn (inviting friends, a report that weighs) count from.
#pragma once

#include <string>

#include "base/date_time.h"

namespace qv::service {

class Transaction;

// Days since the account was made; 0 for an account that is not there or knows no creation.
double AccountAgeDays(Transaction& store, const std::string& playerId, DateTime now);

}  // namespace qv::service
