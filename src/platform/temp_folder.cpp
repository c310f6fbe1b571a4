/*
 * Ties a uniquely named folder under the system's temporary directory to the lifetime of an
 * object.
 */
#include "platform/temp_folder.h"

#include <cstdlib>
#include <filesystem>

namespace qv {

TempFolder::TempFolder() : _path(std::filesystem::temp_directory_path() / "quorvane-XXXXXX") {
    // mkdtemp replaces the X's in place, so _path holds the real name from here on.
    if (!mkdtemp(_path.data())) throw std::runtime_error("cannot make a temporary folder");
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(_path, ignored);
}

}  // namespace qv
