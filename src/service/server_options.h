// quorvane-server's command line: every option, its help, and the check of what it must be given.
#pragma once

#include <string>

#include "base/command_line.h"
#include "service/server.h"

namespace qv::service {

void AddServerOptions(CommandLine& commandLine, ServerSettings& settings);
// What the settings lack or get wrong, as a message for the user; empty when they can be used. It writes nothing and
// reads only whether the files named can be read, so that a mistake is told before the data folder is made.
std::string ServerOptionsFault(const ServerSettings& settings);

}  // namespace qv::service
