/*
 * Builds texts and images with shared settings: texts centred on one line, and neither kind
 * catching taps, which leaves them to the button beneath. An absent font or sprite gives way to a
 * default font source or plain colour.
 */
#include "offers/welcome_offer_popup_art.h"

#include "engine/assets/assets.h"

namespace qv::WelcomeOfferPopupArt {
namespace {

FontSource FontIfPresent(const char* path) { return Assets::Has(path) ? FontSource(path) : FontSource(); }

}  // namespace

Widget PopupText(const Widget& parent, std::string_view name, std::string_view text, float size, Color color, bool bold,
                 TextStyle style, bool body) {
    style.size = size;
    style.color = color;
    style.bold = bold;
    style.align = Align::Center;
    style.wrap = false;
    style.overflow = TextOverflow::Ellipsis;
    style.maxLines = 1;
    // The body font wins over bold: with body set, bold no longer picks the font.
    style.font = FontIfPresent(body ? PathFontBody : bold ? PathFontBold : PathFontRegular);
    const Widget widget = parent.Add(name).Text(text, style);
    widget.CatchTaps(false);
    return widget;
}

void SingleLineFit(const Widget& text, float minSize, float maxSize) {
    if (Text* label = text->GetComponent<Text>()) {
        // The floor is 8, and the upper bound is raised to the lower one: 4 and 6 both become 8.
        const float low = std::max(8.0f, minSize);
        label->SetAutoSize(low, std::max(maxSize, low));
    }
}

Widget PopupImage(const Widget& parent, std::string_view name, std::string_view spritePath, Color color) {
    const Widget image = parent.Add(name);
    const Sprite sprite = Assets::TryLoadSprite(spritePath);
    (sprite ? image.Sliced(sprite, color) : image.Image(color)).CatchTaps(false);
    return image;
}

}  // namespace qv::WelcomeOfferPopupArt
