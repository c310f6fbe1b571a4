#include "support/child_processes.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/strings.h"

namespace qv::test {

std::vector<pid_t> ChildrenOf(pid_t parent, const std::string& name) {
    std::vector<pid_t> children;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::optional<int> pid = ParseInt(entry.path().filename().string());
        if (!pid) continue;
        // A line read with getline: a process that has ended reads as nothing, where reading it whole would throw.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (name) state ppid ...: the name may hold spaces, so the fields are counted from its end.
        const size_t nameEnd = line.rfind(')');
        if (nameEnd == std::string::npos) continue;
        if (!name.empty() && line.find("(" + name + ")") == std::string::npos) continue;
        std::istringstream fields(line.substr(nameEnd + 1));
        std::string state;
        pid_t ppid = 0;
        if (fields >> state >> ppid && ppid == parent) children.push_back(*pid);
    }
    return children;
}

}  // namespace qv::test
