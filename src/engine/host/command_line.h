// The options that only a program with a window takes, beside those of base/command_line.h.
#pragma once

#include <string>

#include "base/command_line.h"

namespace qv {

struct WindowSize;

// --size WxH
void AddWindowSizeOption(CommandLine& commandLine, const std::string& help, WindowSize& size);

}  // namespace qv
