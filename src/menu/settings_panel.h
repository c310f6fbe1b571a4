// The settings panel.
#pragma once

namespace qv {

class SettingsPanel {
public:
    // Only when the player allowed vibration.
    static void TryVibrate();
};

}  // namespace qv
