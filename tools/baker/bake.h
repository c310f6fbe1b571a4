// The whole bake: from a project's assets/ to the folder that the game reads.
//
// The folder's catalogue.tsv has a line for each key, with tabs between key, kind, file and details. A font's details
// are its bold file, if any, and after a tab the file whose digits it takes, if any. A sprite's are numbers: the
// texture's width and height; x, y (from the bottom), width and height in pixels; pixels per unit; the pivot; the
// border (left, bottom, right, top) in units.
#pragma once

#include "contact_sheet.h"

namespace qv::baker {

struct Folders {
    fs::path project;  // holds assets/ and node_modules/
    fs::path cache;
};

void Bake(const Folders& folders, const fs::path& output);

// Draws the sprites whose keys start with one of the prefixes.
std::vector<SheetItem> DrawForSheet(const Folders& folders, const std::vector<std::string>& prefixes);

}  // namespace qv::baker
