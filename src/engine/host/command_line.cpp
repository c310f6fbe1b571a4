/*
 * Adds the window's size to the options that a program reads.
 */
#include "engine/host/command_line.h"

#include "engine/host/window.h"

namespace qv {

void AddWindowSizeOption(CommandLine& commandLine, const std::string& help, WindowSize& size) {
    // The callback keeps a reference to `size`, which must live until the options are read.
    commandLine.AddOption("--size", "WxH", help + ", from 320x180 to 8192x8192", [&size](const std::string& value) {
        const std::optional<WindowSize> parsed = WindowSize::Parse(value);
        size = parsed.value_or(size);
        return parsed.has_value();
    });
}

}  // namespace qv
