/*
 * Hides its panel and switches its own node off on creation.
 */
#include "ui/common/tutorial_overlay.h"

#include "engine/scene_file/component_type.h"

namespace qv {

QV_COMPONENT(TutorialOverlay);

void TutorialOverlay::OnCreate() {
    panelRoot.Hidden();
    GetNode().SetActive(false);
}

}  // namespace qv
