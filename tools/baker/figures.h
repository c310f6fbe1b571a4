// Characters: one catalogue entry becomes a rig's parts, a portrait and a bust, all from the same drawing.
// assets/art/characters/README.md describes the kit they are drawn from.
#pragma once

#include "rasteriser.h"

namespace qv::baker {

// What a figure bakes besides its rig and portrait, for the screens that show it small.
struct SmallerBakes {
    std::optional<int> thumbnail;    // thumb/NAME: the portrait again, this many pixels a side
    std::optional<double> smallRig;  // figure_small/NAME: the rig again at this many pixels a unit, as small/NAME
};

// The sprites figure/NAME (in parts), portrait/NAME and bust/NAME, and those of `smaller`.
std::vector<Entry> FigureEntries(const RigSource& rig, Params params, double scale, const std::string& file,
                                 const SmallerBakes& smaller = {});

// The JSON from which the game assembles the rig: its skeleton, and its parts with their joints, y up. `key` is the
// entry's, before each part's name.
std::string DescribeFigure(const std::string& key, const RigSource& rig, const std::vector<PartMark>& parts,
                           const std::vector<Picture>& pictures);

}  // namespace qv::baker
