// How large a page of sprites is. The baker packs the small pictures of each catalogue file into pages no larger, and
// the renderer tells by it which pictures are drawn large enough to measure by cells. The baker, which links nothing
// of the engine, includes this too, so it includes nothing.
#pragma once

namespace qv {

// Pixels a side, at most. A screen loads whole pages for the few sprites that it shows of each, so small pages waste
// less memory and upload time; smaller ones would split what is shown together over more draw calls.
inline constexpr int kSpritePageSide = 512;

}  // namespace qv
