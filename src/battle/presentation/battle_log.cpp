#include "battle/presentation/battle_log.h"

#include "base/log.h"

namespace qv::BattleLog {

void Log([[maybe_unused]] std::string_view message) {
#ifndef NDEBUG
    qv::Log::Info("{}", message);
#endif
}

}  // namespace qv::BattleLog
