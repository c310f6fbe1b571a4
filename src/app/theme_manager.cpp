/*
 * Loads the sprites and fonts of the shared look once, on first demand, and gives texts a font by
 * style. ApplyToText triggers the loading itself, but code that reads the sprites directly has to
 * call EnsureLoaded first.
 */
#include "app/theme_manager.h"

#include "engine/assets/assets.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/text.h"

namespace qv {

QV_COMPONENT(ThemeManager);

void ThemeManager::EnsureLoaded() {
    // The flag is set before the loading starts, so later calls return at once and an asset that
    // failed to load isn't tried again.
    if (std::exchange(_loaded, true)) return;
    panelBgAtmospheric = Assets::LoadSprite("Assets/Art/UI/Theme/Panel_BG_Atmospheric.png");
    panelFrameOrnate = Assets::LoadSprite("Assets/Art/UI/Theme/Panel_Frame_Ornate.png");
    panelHeaderBanner = Assets::LoadSprite("Assets/Art/UI/Theme/Panel_Header_Banner.png");
    panelInset = Assets::LoadSprite("Assets/Art/UI/Theme/Panel_Inset.png");
    buttonPrimary = Assets::LoadSprite("Assets/Art/UI/Theme/Button_Primary.png");
    buttonSecondary = Assets::LoadSprite("Assets/Art/UI/Theme/Button_Secondary.png");
    buttonDisabled = Assets::LoadSprite("Assets/Art/UI/Theme/Button_Disabled.png");
    slotEmpty = Assets::LoadSprite("Assets/Art/UI/Theme/Slot_Empty.png");
    fontTitle = Assets::LoadFont("Assets/Art/Fonts/Cinzel-Black SDF.asset");
    fontBody = Assets::LoadFont("Assets/Art/Fonts/Cinzel-Bold SDF.asset");
    fontSmall = Assets::LoadFont("Assets/Art/Fonts/Cinzel-Regular SDF.asset");
}

void ThemeManager::ApplyToText(Text& text, TextStyle style) {
    ThemeManager* theme = Instance();
    if (!theme) return;
    theme->EnsureLoaded();
    const Font& font = style == TextStyle::Title  ? theme->fontTitle
                       : style == TextStyle::Body ? theme->fontBody
                                                  : theme->fontSmall;
    // A font that isn't there leaves the text with the one it had.
    if (font) text.Edit().font = font;
}

}  // namespace qv
