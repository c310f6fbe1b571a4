// The weekly boss rush and relic hunt on the service: the points that won battles and sweeps earn, kept on the
// player's profile and on the event's board, which ranks every player who scored.
#pragma once

#include <string_view>

namespace qv {
struct BossDefinition;
}

namespace qv::service {

struct FunctionCall;

// After a won battle (one run) or a sweep (its runs) of a stage, while each event runs.
void CreditWeeklyEvents(FunctionCall& call, std::string_view stageId, const BossDefinition* boss, int bossStage,
                        int battlesRun);

}  // namespace qv::service
