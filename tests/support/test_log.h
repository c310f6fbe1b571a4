// What the running test has logged. An error fails the test unless it was expected.
#pragma once

#include <string>
#include <string_view>

namespace qv::test {

// The test fails if no error containing this text is logged. Call it before or after the error.
void ExpectError(std::string text);
// Lines of any level that contain the text.
int TimesLogged(std::string_view text);
bool WasLogged(std::string_view text);

// For the test program.
void WatchLog();
void FailOnUnexpectedErrors();

}  // namespace qv::test
