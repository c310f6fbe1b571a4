// A test's scratch folder, and what a file in it holds.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "platform/temp_folder.h"

namespace qv::test {

using qv::TempFolder;

// The whole of a file, such as the log that a service of the test wrote; empty when it cannot be read.
inline std::string FileText(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace qv::test
