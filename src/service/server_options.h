// quorvane-server's command line: every option, its help, and the check of what it must be given.
#pragma once

#include <string>

#include "base/command_line.h"
#include "service/server.h"

namespace qv::service {

void AddServerOptions(CommandLine& commandLine, ServerSettings& settings);
// What the settings lack, as a message for the user; empty when they are whole.
std::string MissingServerOptions(const ServerSettings& settings);

}  // namespace qv::service
