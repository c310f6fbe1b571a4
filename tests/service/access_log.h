// The service's access log, as a test that gave it an error file reads it: how long the service took over one call,
// from the request's arrival to its answer, which a busy test's own clock would blur with its threads' waits.
#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "base/strings.h"

namespace qv::test {

// The milliseconds that the access line of the call `requestId` (its X-Request-Id) tells, or nothing.
inline std::optional<double> AnsweredInMs(const std::string& logPath, const std::string& requestId) {
    std::ifstream log(logPath);
    const std::string mark = "[" + requestId + "] access: ";
    for (std::string line; std::getline(log, line);) {
        const size_t at = line.find(mark);
        if (at == std::string::npos) continue;
        std::istringstream fields(line.substr(at + mark.size()));
        std::string address, method, path, status, ms;
        fields >> address >> method >> path >> status >> ms;
        if (!ms.ends_with("ms")) return std::nullopt;
        return ParseDouble(std::string_view(ms).substr(0, ms.size() - 2));
    }
    return std::nullopt;
}

}  // namespace qv::test
