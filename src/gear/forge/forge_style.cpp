/*
 * Turns short names into the forge's sprites and gives its texts their fonts. Sprites are found by
 * putting a file name or relative path behind one of two root folders. Both text helpers take the
 * style by value, adjust their copy and use its bold flag to choose a font file. AddForgeFinalText
 * leaves that choice to UseForgeFinalFont, which also restyles texts made elsewhere.
 */
#include "gear/forge/forge_style.h"

#include <fmt/format.h>

#include "core/definitions/hero_data.h"
#include "engine/assets/assets.h"

namespace qv::Forge {
namespace {

// Both roots end in a slash, because paths are joined to them without a separator.
constexpr const char* kPackRoot = "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/";
constexpr const char* ForgeFinalRoot = "Assets/Art/UI/ZeduvUdeziFinal/";

constexpr const char* ReferenceDisplayFontPath = "Assets/Art/Fonts/Cinzel-Bold SDF.asset";
constexpr const char* ReferenceDisplayBlackFontPath = "Assets/Art/Fonts/Cinzel-Black SDF.asset";
constexpr const char* ReferenceUiFontPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Fonts/Alata-Regular SDF.asset";
constexpr const char* ReferenceUiBoldFontPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Fonts/JosefinSans-Bold SDF.asset";
constexpr const char* ForgeFinalRegularFontPath = "Assets/Art/Fonts/InriaSerif/InriaSerif-Regular SDF.asset";
constexpr const char* ForgeFinalBoldFontPath = "Assets/Art/Fonts/InriaSerif/InriaSerif-Bold SDF.asset";

// Bold matters for the Ui face alone; the two display faces have one file each.
const char* FontOf(Typeface face, bool bold) {
    if (face == Typeface::Ui) return bold ? ReferenceUiBoldFontPath : ReferenceUiFontPath;
    return face == Typeface::Display ? ReferenceDisplayFontPath : ReferenceDisplayBlackFontPath;
}

const char* FrameColourName(Rarity rarity) {
    switch (rarity) {
        case Rarity::Uncommon: return "Green";
        case Rarity::Rare: return "Blue";
        case Rarity::Epic: return "Purple";
        case Rarity::Legendary: return "Yellow";
        // Covers every rarity not named above.
        default: return "White";
    }
}

}  // namespace

// Relative to the pack's root, so it is meant for PackSprite. Epic gives
// "Component/Frame/ItemFrame_01_Border_Purple.png".
std::string ReferenceItemFrameBorderPath(Rarity rarity) {
    return fmt::format("Component/Frame/ItemFrame_01_Border_{}.png", FrameColourName(rarity));
}

Sprite PackSprite(std::string_view path) { return Assets::LoadSprite(fmt::format("{}{}", kPackRoot, path)); }
Sprite ForgeFinalSprite(std::string_view file) { return Assets::LoadSprite(fmt::format("{}{}", ForgeFinalRoot, file)); }

Sprite RowPortrait(const HeroData& hero) {
    // Not every hero has a bust, so a missing one falls back to the portrait. If that is missing
    // too, the answer is an empty sprite.
    const Sprite bust = Assets::TryLoadSprite("bust/" + hero.battlePrefab);
    return bust ? bust : Assets::TryLoadSprite(hero.portrait);
}

Widget AddReferenceText(const Widget& parent, std::string_view name, std::string_view text, TextStyle style,
                        Typeface face) {
    // Reads the bold flag before the next line clears it. The weight comes from the font file, and
    // a flag left on would embolden the text a second time.
    style.font = FontOf(face, style.bold);
    style.bold = false;
    style.wrap = false;
    return parent.Add(name).Text(text, style);
}

Widget AddForgeFinalText(const Widget& parent, std::string_view name, std::string_view text, TextStyle style) {
    style.wrap = false;
    // A minimum, not a fixed value: a style that asks for 8 keeps 8, and one that asks for nothing
    // gets 4.
    style.wordSpacing = std::max(style.wordSpacing, 4.0f);
    const Widget label = parent.Add(name).Text(text, style);
    UseForgeFinalFont(label, style.bold);
    return label;
}

// Replaces font and bold flag together, and leaves size, colour and wrapping as they are.
void UseForgeFinalFont(const Widget& text, bool bold) {
    TextStyle& style = text.With<Text>().Edit();
    style.font = bold ? ForgeFinalBoldFontPath : ForgeFinalRegularFontPath;
    style.bold = false;
}

// For use after the two Add functions, which switch wrapping off whatever the style says. Answers
// the same widget, so that placing it can follow in the same expression.
Widget Wrapping(const Widget& text) {
    text.With<Text>().Edit().wrap = true;
    return text;
}

Sprite ReferenceStatIcon(GearStatType stat) {
    switch (stat) {
        case GearStatType::Attack: return PackSprite("Component/IconMisc/IconSet_Stat_1.png");
        case GearStatType::HP: return PackSprite("Component/Icon_ItemIcons/NoShadow/128/icon_heart.png");
        case GearStatType::Defense: return PackSprite("Component/Icon_ItemIcons/NoShadow/128/icon_equip_shield.png");
        // Any stat not named above gets the boot.
        default: return PackSprite("Component/Icon_PictoIcons/256/function_icon_boot_speed.png");
    }
}

}  // namespace qv::Forge
