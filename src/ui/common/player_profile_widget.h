// The player header: name, level and experience bar. A tap on the name opens the name dialog. Any part may be absent.
#pragma once

#include "engine/ui/widget.h"
#include "ui/common/level_progress.h"

namespace qv {

class PlayerProfileWidget : public Component {
public:
    Ref<Image> avatarImage;
    Ref<Image> avatarFrame;
    Ref<Text> playerNameText;
    Ref<Text> levelText;
    Ref<Image> xpBarFill;  // a filled image
    Ref<Text> xpText;
    Ref<Button> changeNameButton;
    QV_RECORD(avatarImage, avatarFrame, playerNameText, levelText, xpBarFill, xpText, changeNameButton)

    void OpenChangeNameDialog();

private:
    void Update() override;
    bool WireChangeName();
    void EnsureTapOverlay();

    bool _changeNameWired = false;
    LevelProgress _shown;
};

}  // namespace qv
