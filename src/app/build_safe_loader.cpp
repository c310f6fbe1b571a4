#include "app/build_safe_loader.h"

#include "base/strings.h"

namespace qv::BuildSafeLoader {

std::string NormalizePath(std::string_view path) { return Trim(Replace(path, "\\", "/")); }

std::string ToDataKey(std::string_view path) {
    std::string key = NormalizePath(path);
    for (const std::string_view folder : {"Assets/", "Data/", "Resources/"}) {
        if (key.starts_with(folder)) key.erase(0, folder.size());
    }
    if (key.ends_with(".asset")) key.erase(key.rfind('.'));
    return key;
}

}  // namespace qv::BuildSafeLoader
