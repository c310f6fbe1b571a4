// What the files of the boss command centre share: its palette, fonts and the small builders of its elements.
#pragma once

#include <string_view>

#include "engine/ui/widget.h"

namespace qv::BossCommandCenterStyle {

inline constexpr Color PaleGold{1, 0.93f, 0.72f, 1};
inline constexpr Color Navy{0.025f, 0.045f, 0.085f, 0.97f};
inline constexpr Color Muted{0.84f, 0.88f, 0.94f, 1};
inline constexpr Color RowColor{0.88f, 0.92f, 0.98f, 0.96f};
inline constexpr Color RowSelectedColor{0.8f, 0.94f, 1, 1};
inline constexpr Color AccentIdle{0.2f, 0.28f, 0.4f, 0.72f};
inline constexpr Color LockedStatus{1, 0.72f, 0.42f, 1};

// A sprite of the interface pack by its path below the pack's sprite folder; absent when the build lacks it.
Sprite LoadLayerLab(std::string_view relativePath);
FontSource ReadableStrongFont();
FontSource ReadableBodyFont();
FontSource TitleFont();
FontSource BannerFont();

// A child placed by anchors and offsets, as fractions of the parent and units.
Widget AddRect(const Widget& parent, std::string_view name, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin = {},
               Vec2 offsetMax = {});
// A graphic that lets taps through.
Widget AddImage(const Widget& parent, std::string_view name, const Sprite& sprite, Color color);
// Bold, on one line, with the screen's soft shadow. `minSize` 0 keeps one size.
Widget AddText(const Widget& parent, std::string_view name, std::string_view text, float size, Align align, Color color,
               const FontSource& font, float minSize = 0);
void SetAnchorMaxX(const Widget& widget, float x);

}  // namespace qv::BossCommandCenterStyle
