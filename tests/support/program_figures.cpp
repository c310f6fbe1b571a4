/*
 * Runs a program through the shell, gathers all that it prints until it closes its output, and
 * then picks the figures out of the text.
 */
#include "support/program_figures.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "base/format.h"
#include "base/strings.h"

namespace qv::test {

ProgramRun RunBuiltProgram(const std::string& program, const std::string& options, int limitSeconds) {
    // The folder of the running test binary, so the working directory does not matter.
    const std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::string command = fmt::format("unset DISPLAY WAYLAND_DISPLAY; timeout -s KILL {} {}/{} {} 2>&1",
                                            limitSeconds, folder, program, options);
    FILE* pipe = popen(command.c_str(), "r");
    ProgramRun run;
    for (int c = 0; (c = std::fgetc(pipe)) != EOF;) run.output += static_cast<char>(c);
    run.status = WEXITSTATUS(pclose(pipe));
    for (const std::string& line : Split(run.output, '\n')) {
        const std::vector<std::string> words = Split(line, ' ');
        // "load 12.5 ms" gives figures["load"] = 12.5; a later line of the same name replaces it.
        if (words.size() == 3 && ParseDouble(words[1])) run.figures[words[0]] = *ParseDouble(words[1]);
    }
    return run;
}

}  // namespace qv::test
