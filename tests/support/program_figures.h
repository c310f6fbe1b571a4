// A program built beside the tests, run as a player or an operator would run it, and the figures that it prints.
#pragma once

#include <map>
#include <string>

namespace qv::test {

struct ProgramRun {
    int status = 0;
    std::string output;                     // what it printed, errors too
    std::map<std::string, double> figures;  // of its "name value unit" lines
};

// Runs `program` from the tests' folder with `options`, as words of the shell, and without a display; one that takes
// longer than `limitSeconds` is killed, and fails.
ProgramRun RunBuiltProgram(const std::string& program, const std::string& options, int limitSeconds);

}  // namespace qv::test
