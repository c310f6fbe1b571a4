/*
 * Tapping the widget reports "bosses_tap" to the tutorial first and then loads the boss selection
 * scene.
 */
#include "events/boss/main_menu_boss_button_wirer.h"

#include "app/scene_loader.h"
#include "engine/scene_file/component_type.h"
#include "tutorial/tutorial_popup.h"

namespace qv {

QV_COMPONENT(MainMenuBossButtonWirer);

void MainMenuBossButtonWirer::OnCreate() {
    Widget(this).Button(this, [] {
        TutorialPopup::NotifyAction("bosses_tap");
        SceneLoader::GoToBosses();
    });
}

}  // namespace qv
