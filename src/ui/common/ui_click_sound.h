// Button sounds. Every usable button clicks at the moment it is pressed, with nothing to set up; the audio manager then
// swallows the ordinary click that a handler may play on the release.
#pragma once

#include "engine/scene/singleton.h"

namespace qv {

class UIImmediateFeedback : public Singleton<UIImmediateFeedback> {
public:
    // The start-up hook.
    static void EnsureInstalled();

private:
    void OnCreate() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;
    void SoundPress();

    int64_t _soundedInFrame = -1;
};

// The ordinary click, for the button on its node.
class UIClickSound : public Component {
    void OnCreate() override;
};

class UIClickSoundInstaller : public Component {
public:
    static void InstallToAllButtons() { UIImmediateFeedback::EnsureInstalled(); }

private:
    void OnCreate() override { InstallToAllButtons(); }
};

}  // namespace qv
