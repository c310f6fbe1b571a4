// The processes that a process started, from the system's table of processes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qv::test {

// The processes whose parent is `parent`, of the program `name` when one is given (as the system names it, cut to its
// first 15 characters). A process that ends while the table is read is left out.
std::vector<pid_t> ChildrenOf(pid_t parent, const std::string& name = "");

}  // namespace qv::test
