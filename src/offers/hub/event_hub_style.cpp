/*
 * Builds images and texts that still work when their art or font is absent, and prepares bulleted
 * lists for wrapping.
 */
#include "offers/hub/event_hub_style.h"

#include "base/strings.h"
#include "engine/assets/assets.h"

namespace qv::EventHubStyle {

Sprite LoadSprite(std::string_view path) { return Assets::TryLoadSprite(path); }

FontSource UiFont() { return Assets::Has(FontPath) ? FontSource(FontPath) : FontSource(); }

Widget AddImage(const Widget& parent, std::string_view name, const Sprite& sprite, Color color) {
    const Widget image = parent.Add(name);
    // Without a sprite the widget is filled with the plain colour, so the ground that catches taps
    // remains.
    return (sprite ? image.Image(sprite, color) : image.Image(color)).CatchTaps();
}

Widget AddText(const Widget& parent, std::string_view name, std::string_view text, float size, Color color, Align align,
               TextStyle style) {
    style.size = size;
    style.color = color;
    style.align = align;
    style.font = UiFont();
    return parent.Add(name).Text(text, style);
}

std::string KeepItemsWhole(std::string_view list) {
    constexpr std::string_view kBullet = "\xE2\x80\xA2", kNoBreak = "\xC2\xA0";
    std::vector<std::string> items;
    for (const std::string& item : Split(Replace(list, kBullet, "\n"), '\n')) {
        // Blank pieces, as from a doubled or leading bullet, vanish instead of leaving an empty
        // item.
        if (!IsBlank(item)) items.push_back(Replace(Trim(item), " ", kNoBreak));
    }
    // The ordinary spaces after the bullet are the only ones left to wrap at.
    return Join(items, std::string(kNoBreak) + std::string(kBullet) + "  ");
}

}  // namespace qv::EventHubStyle
