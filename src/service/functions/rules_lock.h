// The game's rules keep process-wide state (the definitions, the calendar, the random source), so the service runs
// rule code on one thread at a time: whoever calls into the rules holds this lock.
#pragma once

#include <mutex>

namespace qv::service {

std::mutex& RulesMutex();

}  // namespace qv::service
