// Ids of players: 16 upper-case hexadecimal digits from the system's secure random source.
#pragma once

#include <string>

namespace qv::service {

std::string NewPlayerId();

}  // namespace qv::service
