// White round shapes for skill medallions, to be tinted.
#pragma once

#include "engine/assets/assets.h"

namespace qv::SkillCircleSprites {

inline Sprite Circle() { return Assets::LoadSprite("ui/circle"); }
inline Sprite Ring() { return Assets::LoadSprite("ui/ring"); }

}  // namespace qv::SkillCircleSprites
