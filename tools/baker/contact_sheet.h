// One picture of many sprites with their keys, for judging art side by side.
#pragma once

#include "files.h"

namespace qv::baker {

struct SheetItem {
    std::string key;
    fs::path png;
};

// Each sprite is fitted into a square of `cell` pixels.
void WriteContactSheet(const std::vector<SheetItem>& items, int cell, const fs::path& output);

}  // namespace qv::baker
