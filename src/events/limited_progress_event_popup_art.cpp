/*
 * Loads the popup's sprites and fonts by path and builds its single-line texts, letting the popup
 * open even when an asset is absent.
 */
#include "events/limited_progress_event_popup_art.h"

#include "engine/assets/assets.h"

namespace qv::LimitedProgressEventPopupArt {

Sprite Art(std::string_view path) { return Assets::TryLoadSprite(path); }

// The path is checked first, so a font that is absent becomes the default font source.
FontSource LoadFont(std::string_view path) { return Assets::Has(path) ? FontSource(path) : FontSource(); }

// Text still too long at the minimum size ends in an ellipsis, as wrapping is off.
Widget AddText(const Widget& parent, std::string_view name, std::string_view text, float size, Color color, Align align,
               const FontSource& font, float minSize) {
    return parent.Add(name).Text(text, {.size = size,
                                        .color = color,
                                        .align = align,
                                        .font = font,
                                        .minSize = minSize,
                                        .wrap = false,
                                        .overflow = TextOverflow::Ellipsis,
                                        .maxLines = 1});
}

}  // namespace qv::LimitedProgressEventPopupArt
