/*
 * Runs the built game and driver as separate programs through a shell and checks their exit status
 * and what they print. RunBesideTests starts each command in the folder of the test binary and
 * collects both output streams, so the tests can use relative program names and see error messages
 * too.
 */
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "support/temp_folder.h"

namespace qv {
namespace {

using testing::HasSubstr;

struct Outcome {
    int status = 0;
    std::string output;
};

// Runs a shell command in the folder of the built programs.
Outcome RunBesideTests(const std::string& command) {
    std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe").parent_path());
    // With the display variables unset no desktop is found, even when the tests run on one. The
    // redirection binds to the last program of a pipeline, which is the one under test.
    FILE* pipe = popen(("unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER; " + command + " 2>&1").c_str(), "r");
    Outcome outcome;
    for (int c = 0; (c = std::fgetc(pipe)) != EOF;) outcome.output += static_cast<char>(c);
    const int status = pclose(pipe);
    outcome.status = WEXITSTATUS(status);
    return outcome;
}

TEST(Programs, TheGameRefusesWithOneLine) {
    const test::TempFolder folder;
    // Ordered by how far the start gets: the last case has valid options and a usable folder, and
    // fails only for want of a display.
    const std::pair<std::string, const char*> cases[] = {
        {"--windowed", "--windowed"},
        {"--size huge", "--size takes WxH"},
        {"--data-dir /proc/nowhere", "/proc/nowhere"},
        {"--data-dir " + folder.Path(), "no display"},
    };
    for (const auto& [options, complaint] : cases) {
        const Outcome outcome = RunBesideTests("./quorvane " + options);
        EXPECT_NE(outcome.status, 0) << options;
        EXPECT_THAT(outcome.output, HasSubstr(complaint));
        EXPECT_EQ(std::ranges::count(outcome.output, '\n'), 1) << outcome.output;
    }
}

TEST(Programs, TheDriverNamesTheFailingLineAndHowToReplayIt) {
    const Outcome outcome = RunBesideTests("printf 'wait 0.1\\nfly\\n' | ./quorvane-drive --seed 5");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.output, HasSubstr("line 2 (fly)"));
    EXPECT_THAT(outcome.output, HasSubstr("--seed 5 --utc"));
}

}  // namespace
}  // namespace qv
