// The small pieces of wording and art that the preview, the squad screen and the sweep share.
#pragma once

#include <string>
#include <string_view>

#include "core/enums.h"

namespace qv {

struct HeroData;

namespace PrepDisplay {

// The least weight in a chapter's shard distribution at which a hero is worth showing.
inline constexpr int kShownShardWeight = 5;

std::string Colored(std::string_view hexColor, std::string_view text);
bool CanDraw(char32_t character);
// A power figure in red, gold or green, as `power` compares with `recommended`; gold when either is unknown.
std::string ReadinessFigure(int figure, int power, int recommended);

// These two answer a sprite's key. A tile is too small for the whole figure, so it shows the face.
std::string TilePortrait(const HeroData& hero);
std::string ItemIcon(ItemCategory category);

}  // namespace PrepDisplay
}  // namespace qv
