// The rounded rectangle that the boss command centre draws its panels and rows with.
#pragma once

#include "engine/render/sprite.h"

namespace qv::BossCardLayoutV2 {

// White, 128 pixels square with corners of radius 46 and a border of 46, so that it slices to any size. Made once.
Sprite RoundedRectSprite();
// The alpha of one of its pixels.
float RoundedRectAlpha(int x, int y);

}  // namespace qv::BossCardLayoutV2
