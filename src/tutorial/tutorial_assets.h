// The art and fonts that the guide screens share.
#pragma once

#include <string>

#include "base/record.h"

namespace qv {

// Catalogue keys; any may be empty.
struct TutorialAssets {
    std::string frameBg;
    std::string frameBorder;
    std::string frameDecoLine;
    std::string focusGlow;
    std::string pointerHand;
    std::string bodyFont;
    std::string titleFont;
    QV_RECORD(frameBg, frameBorder, frameDecoLine, focusGlow, pointerHand, bodyFont, titleFont)

    // An empty set when the game has none.
    static const TutorialAssets& Load();
};

}  // namespace qv
