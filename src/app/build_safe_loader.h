// Loads assets by their full path, "Assets/Data/Chapters/Chapter_01.asset". Nothing here logs or throws: a path that
// names nothing gives an absent result. The catalogue (engine/assets) does the work; there a path is just a key.
#pragma once

#include <string>
#include <string_view>

#include "base/data_assets.h"

namespace qv {

namespace BuildSafeLoader {

// Slashes for backslashes, and no surrounding blanks.
std::string NormalizePath(std::string_view path);
// The definition's key: "Assets/Data/Chapters/Chapter_01.asset" is assets/data/Chapters/Chapter_01.json.
std::string ToDataKey(std::string_view path);

template <class T>
const T* Load(std::string_view path) {
    return DataAssets::Load<T>(ToDataKey(path));
}

}  // namespace BuildSafeLoader
}  // namespace qv
