// quorvane-server's command line: every option, its help, and the check of what it must be given.
#pragma once

#include <string>

#include "base/command_line.h"
#include "service/server.h"

namespace qv::service {

void AddServerOptions(CommandLine& commandLine, ServerSettings& settings);
// What the command line lacks or gets wrong (a usage error), as a message for the user; empty when it can be used.
std::string ServerUsageFault(const ServerSettings& settings);
// A file that the options name and that cannot be read; empty when all can. It writes nothing, so that a mistake is
// told before the data folder is made.
std::string ServerFilesFault(const ServerSettings& settings);

}  // namespace qv::service
