// The folder that holds the player's saves and logs.
#pragma once

#include <string>

namespace qv {

class DataFolder {
public:
    // The game's folder among the user's data; empty when the system has none.
    static std::string Default();
    // Empty until the preference store is opened, as in most tests.
    static const std::string& Path();
    static void Set(std::string path);
};

}  // namespace qv
