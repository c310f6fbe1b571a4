#include "app/scene_loader.h"
#include "engine/scene_file/component_type.h"

namespace qv {

// Stands on a main menu button whose feature will bind it by itself; that feature takes it off in MainMenu.json.
class UnavailableShortcut : public Component {
    void OnCreate() override {
        Widget(this).Button(this, [] { SceneLoader::ShowUnavailable(); });
    }
};

QV_COMPONENT(UnavailableShortcut);

}  // namespace qv
