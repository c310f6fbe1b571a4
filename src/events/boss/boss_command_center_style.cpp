/*
 * Builds the shared pieces of the boss command centre and picks their fonts and sprites. The two
 * readable fonts prefer the interface pack and fall back to the sweep dialog's fonts, while the
 * title and banner fonts come straight from that dialog. The Add functions each create one named
 * child and return it, so that the caller can go on styling it.
 */
#include "events/boss/boss_command_center_style.h"

#include <fmt/format.h>

#include "engine/assets/assets.h"
#include "ui/common/sweep_dialog_assets.h"

namespace qv::BossCommandCenterStyle {
namespace {

constexpr const char* LayerLabRoot = "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/";
constexpr const char* ReadableBodyFontPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Fonts/Alata-Regular SDF.asset";
constexpr const char* ReadableStrongFontPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Fonts/JosefinSans-Bold SDF.asset";

// Asks for the asset before naming it, so a build without the pack gets the fallback font instead
// of a missing one.
FontSource FontOr(const char* path, const std::string& fallback) {
    return Assets::Has(path) ? FontSource(path) : FontSource(fallback);
}

}  // namespace

Sprite LoadLayerLab(std::string_view relativePath) {
    // The root already ends in a slash, so the relative path must not begin with one.
    return Assets::TryLoadSprite(fmt::format("{}{}", LayerLabRoot, relativePath));
}

FontSource ReadableStrongFont() { return FontOr(ReadableStrongFontPath, SweepDialogAssets::Load().titleFont); }
FontSource ReadableBodyFont() { return FontOr(ReadableBodyFontPath, SweepDialogAssets::Load().bodyFont); }
FontSource TitleFont() { return FontSource(SweepDialogAssets::Load().titleFont); }
FontSource BannerFont() { return FontSource(SweepDialogAssets::Load().bannerFont); }

Widget AddRect(const Widget& parent, std::string_view name, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin,
               Vec2 offsetMax) {
    return parent.Add(name).Anchors(anchorMin, anchorMax).Pivot({0.5f, 0.5f}).Offsets(offsetMin, offsetMax);
}

Widget AddImage(const Widget& parent, std::string_view name, const Sprite& sprite, Color color) {
    const Widget image = parent.Add(name);
    // Without a sprite the child becomes a plain rectangle of the given colour, not an empty node.
    return sprite ? image.Image(sprite, color) : image.Image(color);
}

Widget AddText(const Widget& parent, std::string_view name, std::string_view text, float size, Align align, Color color,
               const FontSource& font, float minSize) {
    return parent.Add(name)
        .Text(text, {.size = size,
                     .bold = true,
                     .color = color,
                     .align = align,
                     .font = font,
                     .minSize = minSize,
                     .wrap = false})
        .Shadow({0, 0, 0, 0.78f}, {1.5f, -1.5f});
}

// Moves only the right anchor and keeps the other three values. A bar whose left anchor is 0 fills
// 30 % of its parent at x = 0.3.
void SetAnchorMaxX(const Widget& widget, float x) {
    widget->SetAnchors(widget->AnchorMin(), {x, widget->AnchorMax().y});
}

}  // namespace qv::BossCommandCenterStyle
