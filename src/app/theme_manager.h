// The shared look of the screens built in code: panel and button sprites, display fonts and a palette.
#pragma once

#include "base/color.h"
#include "engine/render/sprite.h"
#include "engine/render/text/font.h"
#include "engine/scene/singleton.h"

namespace qv {

class Text;

class ThemeManager : public Singleton<ThemeManager> {
public:
    enum class TextStyle { Title, Body, Small };

    static constexpr Color goldAccent{1, 0.85f, 0.3f, 1};
    static constexpr Color goldDeep{0.7f, 0.55f, 0.15f, 1};
    static constexpr Color purpleDeep{0.1f, 0.05f, 0.18f, 1};
    static constexpr Color purpleLight{0.45f, 0.3f, 0.65f, 1};
    static constexpr Color textWhite{0.95f, 0.92f, 1, 1};
    static constexpr Color textMuted{0.65f, 0.55f, 0.75f, 1};

    // Absent until EnsureLoaded.
    Sprite panelBgAtmospheric, panelFrameOrnate, panelHeaderBanner, panelInset;
    Sprite buttonPrimary, buttonSecondary, buttonDisabled, slotEmpty;
    Font fontTitle, fontBody, fontSmall;

    void EnsureLoaded();
    // Does nothing while there is no theme.
    static void ApplyToText(Text& text, TextStyle style);

private:
    bool _loaded = false;
};

}  // namespace qv
