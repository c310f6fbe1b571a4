// Diagnostics of a battle's presentation, which only a development build writes.
#pragma once

#include <string_view>

namespace qv::BattleLog {

void Log(std::string_view message);

}  // namespace qv::BattleLog
