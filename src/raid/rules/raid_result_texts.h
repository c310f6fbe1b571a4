// What the lobby's result popup says about an attempt that has been settled, or refused.
#pragma once

#include <cstdint>
#include <string>

#include "raid/rules/raid_records.h"

namespace qv::RaidResultTexts {

std::string Title(const RaidAttemptOutcome& outcome);
std::string ReasonLine(const RaidAttemptOutcome& outcome);
// 1.2K, 3.4M, 1.1B.
std::string Short(int64_t value);

}  // namespace qv::RaidResultTexts
