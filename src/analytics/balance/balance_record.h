// Everything that is known about one battle, and its two written forms: the log's line and the analytics event.
#pragma once

#include <string_view>

#include "analytics/analytics_tracker.h"
#include "analytics/balance/balance_context.h"
#include "analytics/balance/balance_party.h"
#include "analytics/balance/balance_tally.h"
#include "base/time.h"

namespace qv {

struct BalanceRecord {
    Ref<BattleManager> manager;  // gone by the time that leaving the scene is noticed
    Stopwatch duration;
    BalanceContext context;
    BalanceParty party;
    BalanceTally tally;
    float speedLast = 1;
    float speedMax = 1;
    int speedChanges = 0;

    BalanceLog::Value BuildRecord(std::string_view result) const;
    EventBody BuildAnalyticsBody(std::string_view result) const;
    // The revision label that only this battle's mode has.
    EventBody ModeRevision() const;
};

// The current player's currencies and upgrade materials.
BalanceLog::Value ResourceSnapshot();

}  // namespace qv
