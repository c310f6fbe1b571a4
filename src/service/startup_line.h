// The line that the service logs once it listens, so that the operator sees what runs: its version, its address and
// port, its store (never a password) and where its mail goes.
#pragma once

#include <cstdint>
#include <string>

#include "service/server.h"

namespace qv::service {

std::string StartupLine(const ServerSettings& settings, uint16_t port);

}  // namespace qv::service
