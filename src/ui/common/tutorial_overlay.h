// An overlay from before the tutorial popup. Where a layout still carries one, it hides itself.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

class TutorialOverlay : public Component {
public:
    Widget panelRoot;
    Ref<Text> titleText;
    Ref<Text> bodyText;
    Ref<Button> confirmButton;
    Ref<Text> confirmButtonText;
    QV_RECORD(panelRoot, titleText, bodyText, confirmButton, confirmButtonText)

private:
    void OnCreate() override;
};

}  // namespace qv
