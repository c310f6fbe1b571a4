// What a raid backend answers.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

// On success it authorises one attempt.
struct RaidAttemptTicket {
    bool success = false;
    std::string ticket;
    int64_t damageCap = 0;
    int64_t dynamicDamageCap = 0;  // `damageCap` holds when this is below 1
    int64_t partyPower = 0;
    // These three are -1 when not given.
    int64_t remainingPoolHP = -1;
    int64_t startRemainingPoolHP = -1;
    double startPoolFraction = -1;
    std::string message;
};

struct RaidAttemptOutcome {
    bool success = false;
    std::string message;
};

}  // namespace qv
