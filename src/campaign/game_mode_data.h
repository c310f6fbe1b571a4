// One card of the game-modes screen.
#pragma once

#include <string>

#include "base/record.h"

namespace qv {

// Unless its record says otherwise, a card is unlocked, asks for player level 0 and has
// "Unavailable" as its locked message.
struct GameModeData {
    std::string modeName;
    std::string description;
    std::string cardImage;
    std::string sceneToLoad;
    bool isUnlocked = true;
    int requiredPlayerLevel = 0;
    std::string lockedMessage = "Unavailable";
    QV_RECORD(modeName, description, cardImage, sceneToLoad, isUnlocked, requiredPlayerLevel, lockedMessage)
};

}  // namespace qv
