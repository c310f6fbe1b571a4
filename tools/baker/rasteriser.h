// Draws plain SVG into cached PNG files, named by the hash of everything that went into them.
#pragma once

#include "catalogue.h"

namespace qv::baker {

struct Picture {
    std::string part;  // empty for a whole drawing
    std::string name;  // of the PNG file in the cache
    int width = 0;
    int height = 0;
    std::optional<std::array<double, 2>> pivot;  // of a part: in shares of its size from the bottom left
};

struct PartMark {
    std::string name;
    double pivotX = 0;
    double pivotY = 0;
};

// The elements marked as parts, from back to front.
std::vector<PartMark> FindParts(const std::string& svg);

// The one picture of a sprite, or one for each of its parts. Draws only what the cache lacks.
std::vector<Picture> Rasterise(const std::string& svg, const SpriteSource& source, const fs::path& cache);

}  // namespace qv::baker
