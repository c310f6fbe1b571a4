/*
 * Passes messages to the general log when QV_DEV holds, otherwise drops them.
 */
#include "battle/presentation/battle_log.h"

#include "base/log.h"

namespace qv::BattleLog {

void Log(std::string_view message) {
    if (QV_DEV) qv::Log::Info("{}", message);
}

}  // namespace qv::BattleLog
