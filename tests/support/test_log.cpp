/*
 * Records what the program logs in lists shared by the whole file. WatchLog empties them and
 * starts listening, the test then logs and names the errors it expects, and FailOnUnexpectedErrors
 * compares the two at the end.
 */
#include "support/test_log.h"

#include <gtest/gtest.h>

#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"

namespace qv::test {
namespace {

std::vector<std::string> lines;
std::vector<std::string> errors;
std::vector<std::string> expected;
int listener = -1;

}  // namespace

void ExpectError(std::string text) { expected.push_back(std::move(text)); }

int TimesLogged(std::string_view text) {
    return CountIf(lines, [text](const std::string& line) { return ContainsText(line, text); });
}

bool WasLogged(std::string_view text) { return TimesLogged(text) > 0; }

// Each test starts with nothing heard, also when the program repeats its tests in one process.
void WatchLog() {
    Log::SetConsoleLevel(std::getenv("QV_VERBOSE") ? LogLevel::Info : LogLevel::Exception);
    // Without this, a second call would leave two listeners and record each line twice; -1 means
    // none yet.
    if (listener >= 0) Log::RemoveListener(listener);
    lines.clear();
    errors.clear();
    expected.clear();
    listener = Log::AddListener([](LogLevel level, const std::string& message) {
        lines.push_back(message);
        // An error stands in both lists, so TimesLogged counts it too.
        if (level >= LogLevel::Error) errors.push_back(message);
    });
}

void FailOnUnexpectedErrors() {
    for (const std::string& error : errors) {
        // One expected text excuses every error that contains it.
        if (!AnyOf(expected, [&](auto& text) { return ContainsText(error, text); }))
            ADD_FAILURE() << "logged: " << error;
    }
    for (const std::string& text : expected) {
        if (!AnyOf(errors, [&](auto& error) { return ContainsText(error, text); }))
            ADD_FAILURE() << "not logged: " << text;
    }
}

}  // namespace qv::test
