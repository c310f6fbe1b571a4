// The look that a boss's ability slots share in every fight: the boss's own row and the raid boss's.
#pragma once

#include "base/color.h"
#include "base/geometry.h"
#include "ui/common/reward_icons.h"

namespace qv::AbilitySlotStyle {

inline constexpr float Slot = 140;
inline constexpr float Gap = 12;
inline constexpr float PanelInset = 8;
inline constexpr float IconInset = 11;
// The row is smaller and higher than the slots' own size would place it, so that it clears the boss's health plate.
inline constexpr Vec2 Inset{-40, -32};
inline constexpr float kRowScale = 0.8f;
inline constexpr float kFlashSeconds = 0.6f;

inline constexpr Color FrameIdle{0.8f, 0.24f, 0.2f, 1};
inline constexpr Color FrameHot{1.0f, 0.42f, 0.3f, 1};
inline constexpr Color FlashColor{1.0f, 0.85f, 0.3f, 1};
inline constexpr Color PanelColor{0.13f, 0.05f, 0.06f, 1};
inline constexpr Color CdOverlay{0.02f, 0.01f, 0.02f, 0.66f};
inline constexpr Color NumColor{1.0f, 0.97f, 0.92f, 1};
inline constexpr Color Gold{0.906f, 0.741f, 0.353f, 1};

inline constexpr const char* FramePath = QV_PACK_SPRITE("Component/Frame/SlotFrame_Square_02_Border.png");
inline constexpr const char* PanelPath = QV_PACK_SPRITE("Component/Frame/SlotFrame_Square_02_Bg.png");

}  // namespace qv::AbilitySlotStyle
