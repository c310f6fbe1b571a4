// The referral screen's drawing kit: the assets it loads, with their fall-backs, and the few widget operations that
// every part of the screen is made of.
#include <cmath>

#include "engine/assets/assets.h"
#include "engine/scene_file/templates.h"
#include "engine/ui/ui.h"
#include "referral/referral_popup.h"
#include "shop/rules/shop_icon_registry.h"
#include "tutorial/story/dialog_sequence.h"

namespace qv {
namespace {

// Loads the referral screen's sprites and fonts on demand, keeps them in function-local statics,
// and builds tiles, texts and buttons from them. Board art loaded by path is preferred; where a
// piece is empty, the getters turn to pieces read out of a shared template, and an empty result
// from both is possible. The builders add children to a parent widget and hand back the new
// widget, so larger pieces are composed from smaller ones.
constexpr const char* BoardBackgroundPath = "Assets/Art/UI/Theme/Panel_BG_Atmospheric.png";
constexpr const char* BoardFramePath = "Assets/Art/GuildUI/ZeduvUdezi/RF_PanelFrame.png";
constexpr const char* BoardGreenButtonPath = "Assets/Art/GuildUI/ZeduvUdezi/RF_BtnRewards.png";
constexpr const char* BoardBlueButtonPath = "Assets/Art/GuildUI_ImageGen/InviteButtonFrame.png";
constexpr const char* BoardFriendsIconPath = "Assets/Art/UI/Icons/Icon_Friends.png";
constexpr const char* BoardCheckIconPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Icon_PictoIcons/64/function_icon_check.png";
constexpr const char* BoardDisplayFontPath = "Assets/Art/Fonts/Cinzel-Bold SDF.asset";
constexpr const char* BoardBodyFontPath =
    "Assets/Layer Lab/GUI Pro-FantasyHero/ResourcesData/Fonts/AfacadFlux-ExtraBold SDF.asset";

// Fill for a button whose sprite is empty, so it still has a visible body.
constexpr Color kPlainButton{0x40 / 255.0f, 0x38 / 255.0f, 0x57 / 255.0f, 1};
// 11 pixels in a 1280 x 720 window, 10 in 1024 x 768.
constexpr float kSmallestReadableText = 17;

struct BoardAssets {
    Sprite background, frame, green, blue, friends, check;
    Font display, body;
};

// One instance lives for the whole run, so every popup shares the same handles.
BoardAssets& Loaded() {
    static BoardAssets assets;
    return assets;
}

struct SharedSprites {
    bool loaded = false;
    Sprite green, neutral;
    Font font;
};

// The template is inspected again on each call until Inspect returns true. After that the result
// is final, even if one of the pieces was not found and its field stayed empty.
SharedSprites& Shared() {
    static SharedSprites shared;
    if (!shared.loaded) {
        shared.loaded = Templates::Inspect("ConfirmPopupSprites", [](Widget pieces) {
            // A missing piece, or one without an image, gives an empty sprite rather than a null
            // dereference.
            const auto spriteOf = [&](const char* name) {
                const Ref<Image> image = pieces.Find(name);
                return image ? image->GetSprite() : Sprite();
            };
            shared.green = spriteOf("GreenButton");
            shared.neutral = spriteOf("NeutralButton");
            if (const Ref<Text> sample = pieces.Find("Font")) shared.font = sample->Style().font;
        });
    }
    return shared;
}

// A filled field is left alone, so repeated calls are cheap; one that stayed empty is tried again
// next time.
void LoadSprite(Sprite& field, const char* path) {
    if (!field) field = Assets::TryLoadSprite(path);
}

void LoadFontAsset(Font& field, const char* path) {
    if (!field && Assets::Has(path)) field = Assets::LoadFont(path);
}

}  // namespace

// Can be called any number of times: each field is loaded independently, so one missing asset does
// not hold back the others.
void ReferralPopup::EnsureBoardAssets() {
    BoardAssets& a = Loaded();
    LoadSprite(a.background, BoardBackgroundPath);
    LoadSprite(a.frame, BoardFramePath);
    LoadSprite(a.green, BoardGreenButtonPath);
    LoadSprite(a.blue, BoardBlueButtonPath);
    LoadSprite(a.friends, BoardFriendsIconPath);
    LoadSprite(a.check, BoardCheckIconPath);
    LoadFontAsset(a.display, BoardDisplayFontPath);
    LoadFontAsset(a.body, BoardBodyFontPath);
}

Font ReferralPopup::LoadFont() {
    EnsureBoardAssets();
    return Loaded().body ? Loaded().body : Shared().font;
}

// Falls back in three steps: the display font, then the body font, then the template's font
// through LoadFont.
Font ReferralPopup::DisplayFont() {
    EnsureBoardAssets();
    return Loaded().display ? Loaded().display : LoadFont();
}

// Matches the exact template names only; any other name yields an empty sprite, which BuildButton
// replaces with a plain fill.
Sprite ReferralPopup::SpriteFor(const std::string& childName) {
    const SharedSprites& shared = Shared();
    if (childName == "GreenButton") return shared.green;
    if (childName == "NeutralButton") return shared.neutral;
    return {};
}

// Neither button getter triggers loading. Call EnsureBoardAssets or one of the font getters first,
// otherwise the template's sprite is returned in place of the board art.
Sprite ReferralPopup::GreenButton() { return Loaded().green ? Loaded().green : SpriteFor("GreenButton"); }
Sprite ReferralPopup::BlueButton() { return Loaded().blue ? Loaded().blue : SpriteFor("NeutralButton"); }

// A dashed border is made of child widgets sized once from the given size, so it does not follow a
// later resize of the tile.
Widget ReferralPopup::BuildBoardTile(const Widget& parent, const std::string& name, bool dashed, Vec2 position,
                                     Vec2 size, Color background, Color border) {
    Widget tile = parent.Add(name).Centered(size, position).Image(background).CatchTaps();
    if (dashed)
        AddDashedBorder(tile, size.x, size.y, border);
    else
        tile.Outline(border, {1.5f, -1.5f});
    return tile;
}

// Splits each side into equal cells and centres one dash in each. For 132 x 68, 132 / 42 gives 3
// columns of 44 and 68 / 28 gives 2 rows of 34, so the top dashes sit at x = -44, 0 and 44.
void ReferralPopup::AddDashedBorder(const Widget& parent, float w, float h, Color color) {
    // A non-finite quotient counts as 0, because converting it to int would be undefined
    // behaviour.
    const float across = std::isfinite(w / 42) ? std::floor(w / 42) : 0;
    const float down = std::isfinite(h / 28) ? std::floor(h / 28) : 0;
    // The minimums of 2 columns and 1 row also keep the divisions below from dividing by zero.
    const int columns = across >= 3 ? static_cast<int>(across) : 2;
    const int rows = down >= 2 ? static_cast<int>(down) : 1;
    const auto dash = [&](Vec2 position, Vec2 size) { parent.Add("BorderDash").Centered(size, position).Image(color); };
    const float cw = w / columns;
    for (int c = 0; c < columns; ++c) {
        const float x = cw * (c + 0.5f) - w / 2;
        // Dashes are 2 thick and centred 1 inside the edge, so they end flush with it. Filling 52%
        // of the cell leaves a gap nearly as long as the dash.
        dash({x, h / 2 - 1}, {cw * 0.52f, 2});
        dash({x, 1 - h / 2}, {cw * 0.52f, 2});
    }
    const float rh = h / rows;
    for (int r = 0; r < rows; ++r) {
        const float y = rh * (r + 0.5f) - h / 2;
        dash({1 - w / 2, y}, {2, rh * 0.52f});
        dash({w / 2 - 1, y}, {2, rh * 0.52f});
    }
}

Widget ReferralPopup::AddIcon(const Widget& parent, const std::string& name, const Sprite& sprite, Vec2 position,
                              Vec2 size, Color color) {
    return parent.Add(name).Centered(size, position).Icon(sprite, color);
}

Widget ReferralPopup::AddText(const Widget& parent, const std::string& name, const std::string& text, const Font& font,
                              Style style, Vec2 position, Vec2 size, float fontSize, Color color) {
    return parent.Add(name)
        .Centered(size, position)
        .Text(text, {.size = fontSize,
                     .bold = style == Style::Bold,
                     .color = color,
                     .font = font,
                     .overflow = TextOverflow::Ellipsis,
                     .italic = style == Style::Italic});
}

// Switches an existing text to a size range, overriding the overflow set by AddText. A widget
// without a text component is left untouched.
void ReferralPopup::ConfigureResponsiveText(const Widget& text, float minimum, float maximum, bool wrap, int maxLines) {
    const Ref<Text> component = text;
    if (!component) return;
    TextStyle& style = component->Edit();
    // Nothing on the board is set smaller than a small window can show legibly.
    style.minSize = std::max(kSmallestReadableText, minimum);
    // The raised minimum may exceed the requested maximum, so the maximum is lifted with it: a
    // request for 9 to 13 becomes a fixed 17.
    style.maxSize = std::max(maximum, style.minSize);
    style.size = style.maxSize;
    style.wrap = wrap;
    style.overflow = TextOverflow::Ellipsis;
    // Zero and negative counts become a single line.
    style.maxLines = maxLines < 2 ? 1 : maxLines;
    style.margins = {5, 2, 5, 2};
}

Widget ReferralPopup::BuildButton(const Widget& parent, const std::string& name, const std::string& label,
                                  Vec2 position, Vec2 size, const Sprite& sprite, const Font& font, float fontSize) {
    Widget button = parent.Add(name).Centered(size, position);
    if (sprite)
        button.Sliced(sprite, kWhite);
    else
        button.Image(kPlainButton);
    button.Shadow({0, 0, 0, 0.5f}, {0, -3}).Button();
    button.Tints({.normal = kWhite,
                  .highlighted = Color::Hex(0xFFFAE6),
                  .pressed = Color::Hex(0xD1D1DB),
                  .disabled = Color::Hex(0x7A7A85, 0.8f),
                  .fadeSeconds = 0.08f});
    // The label may shrink by up to 9 but not under 12: size 24 goes down to 15, size 18 to 12.
    button.Label(label,
                 {.size = fontSize,
                  .bold = true,
                  .font = font,
                  .minSize = std::max(12.0f, fontSize - 9),
                  .maxSize = fontSize,
                  .wrap = false,
                  .maxLines = 1},
                 {12, 8});
    return button;
}

// Returns the value text, not the tile, so the caller can replace the "0 / 5" placeholder.
Widget ReferralPopup::BuildMetric(const Widget& parent, const std::string& name, float x, float y,
                                  const std::string& label, const Font& font) {
    const Widget tile = BuildBoardTile(parent, name, false, {x, y}, {132, 68}, Color::Hex(0x06091B, 0xF5 / 255.0f),
                                       Color::Hex(0xF5C761, 0x75 / 255.0f));
    // The value covers y from -4.5 to 24.5 and the caption from -29 to -7, so they do not overlap
    // within the tile's 68 height; keep that in mind when changing either box.
    Widget value = AddText(tile, "Value", "0 / 5", DisplayFont(), Style::Bold, {0, 10}, {118, 29}, 23, Gold);
    ConfigureResponsiveText(value, 14, 23, false, 1);
    const Widget caption = AddText(tile, "Label", label, font, Style::Bold, {0, -18}, {118, 22}, 13, MutedText);
    ConfigureResponsiveText(caption, 9, 13, false, 1);
    return value;
}

}  // namespace qv
