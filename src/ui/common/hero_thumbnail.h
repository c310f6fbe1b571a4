// A hero's portrait as it is baked for the tiles and cards that show it at most 384 pixels a side.
#pragma once

#include <string>

namespace qv {

struct HeroData;

// thumb/NAME for a hero whose portrait is portrait/NAME, else the portrait itself.
std::string HeroThumbnail(const HeroData& hero);

}  // namespace qv
