/*
 * Resolves every name against one folder, found once from the running program's own path, so
 * reading and listing share one relative form. What List returns can be handed straight to Read or
 * PathOf.
 */
#include "base/asset_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

const fs::path& BakedFolder() {
    static const fs::path& folder = *new fs::path(fs::read_symlink("/proc/self/exe").parent_path() / "assets");
    return folder;
}

}  // namespace

std::string AssetFiles::PathOf(std::string_view file) { return BakedFolder() / file; }

std::optional<std::string> AssetFiles::Read(std::string_view file) {
    // Keys are sometimes built from stored or received ids, which must not lead out of the folder.
    if (file.starts_with('/') || file.find("..") != std::string_view::npos) return std::nullopt;
    const std::ifstream stream(PathOf(file), std::ios::binary);
    if (!stream) return std::nullopt;
    std::ostringstream content;
    // An empty file still yields an empty string, unlike one that cannot be opened.
    content << stream.rdbuf();
    return std::move(content).str();
}

std::vector<std::string> AssetFiles::List(std::string_view folder) {
    std::vector<std::string> files;
    std::error_code missing;
    // The extra one is the slash: under /opt/qv/assets the prefix is 15, which leaves data/a.json.
    const size_t prefix = BakedFolder().native().size() + 1;
    // With the error code given, a folder that cannot be opened yields an empty list instead of
    // throwing.
    for (const auto& entry : fs::recursive_directory_iterator(PathOf(folder), missing)) {
        if (entry.is_regular_file()) files.push_back(entry.path().native().substr(prefix));
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace qv
