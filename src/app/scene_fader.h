// The black overlay that fades out, loads the next scene behind a spinning ring, and fades in again. Every scene fades
// in, however it was loaded.
#pragma once

#include <string>

#include "engine/scene/singleton.h"
#include "engine/ui/widget.h"

namespace qv {

class CanvasGroup;

class SceneFader : public Singleton<SceneFader> {
public:
    float fadeDuration = 0.4f;

    // Ignored while a load is running: the first destination wins.
    void FadeAndLoadScene(const std::string& sceneName);
    bool IsLoading() const { return _isLoading; }

private:
    void OnCreate() override;
    void Update() override;
    void OnSceneLoaded();
    Routine Fade(float from, float to);
    Routine FadeAndLoad(std::string sceneName);

    Ref<CanvasGroup> _group;
    Widget _spinner;
    bool _isLoading = false;
    float _loadStartedAt = 0;
};

}  // namespace qv
