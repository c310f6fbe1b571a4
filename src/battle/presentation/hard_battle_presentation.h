// The colours that mark a battle of the hard tier and its boss.
#pragma once

#include "base/color.h"

namespace qv::HardBattlePresentation {

inline constexpr Color BackgroundTint{0.86f, 0.84f, 0.91f, 1};
inline constexpr Color BossTint{0.84f, 0.73f, 0.82f, 1};
inline constexpr Color BossAuraColor{0.43f, 0.055f, 0.58f, 0.34f};
inline constexpr Color BossGroundGlowColor{0.68f, 0.08f, 0.32f, 0.64f};
inline constexpr Color BossNameColor{1, 0.76f, 0.82f, 1};
inline constexpr float BossScaleMultiplier = 1.03f;

}  // namespace qv::HardBattlePresentation
