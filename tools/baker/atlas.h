// Packs pictures into texture pages. The game loads a page when it first needs one of its sprites.
#pragma once

#include "rasteriser.h"

namespace qv::baker {

struct Placement {
    std::string page;  // a PNG file in the cache
    int pageWidth = 0;
    int pageHeight = 0;
    int x = 0;
    int y = 0;  // from the top

    static Placement Alone(const Picture& picture) { return {picture.name, picture.width, picture.height}; }
};

// Where each picture went, by its name. Large pictures are their own page; the others fill pages in the order
// given, so that neighbours in the catalogue are loaded together.
std::map<std::string, Placement> PackPictures(const std::vector<Picture>& pictures, const fs::path& cache);

}  // namespace qv::baker
