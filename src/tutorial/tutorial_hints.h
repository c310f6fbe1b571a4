// Shows a hint as a toast the first time certain scenes are opened on this device. The boot scene carries it.
#pragma once

#include <string>

#include "engine/scene/singleton.h"

namespace qv {

class TutorialHints : public Singleton<TutorialHints> {
public:
    static constexpr std::string_view SHOWN_PREFIX = "tutorial_shown_";

    static void ResetAll();

private:
    void OnCreate() override;
    Routine ShowHintFor(std::string sceneName);

    int _toastId = 0;
};

}  // namespace qv
