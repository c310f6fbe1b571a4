// Characters: one catalogue entry becomes a rig's parts, a portrait and a bust, all from the same drawing.
// assets/art/characters/README.md describes the kit they are drawn from.
#pragma once

#include "rasteriser.h"

namespace qv::baker {

// The sprites figure/NAME (in parts), portrait/NAME and bust/NAME, and with a thumbnail side in pixels also
// thumb/NAME: the portrait again, drawn at that size for the screens that show it small.
std::vector<Entry> FigureEntries(const RigSource& rig, Params params, double scale, const std::string& file,
                                 std::optional<int> thumbnail = {});

// The JSON from which the game assembles the rig: its skeleton, and its parts with their joints, y up.
std::string DescribeFigure(const RigSource& rig, const std::vector<PartMark>& parts,
                           const std::vector<Picture>& pictures);

}  // namespace qv::baker
