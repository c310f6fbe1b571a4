// Reports how and where a session ended.
#pragma once

#include <string>

namespace qv {

namespace SessionEndReporter {

void End(const std::string& reason);
void ResetForAccountChange();

}  // namespace SessionEndReporter
}  // namespace qv
