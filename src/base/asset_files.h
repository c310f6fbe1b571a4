// The baked files, which lie in assets/ beside the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class AssetFiles {
public:
    // The full path of a file, given from the baked folder ("data/heroes/Diza.json").
    static std::string PathOf(std::string_view file);
    static std::optional<std::string> Read(std::string_view file);
    // Every file in the folder and below it, sorted, given from the baked folder.
    static std::vector<std::string> List(std::string_view folder);
};

}  // namespace qv
