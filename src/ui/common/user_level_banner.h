// A plain level banner: name, level and an experience slider. Any part may be absent.
#pragma once

#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "ui/common/level_progress.h"

namespace qv {

class UserLevelBanner : public Component {
public:
    Ref<Slider> xpSlider;
    Ref<Text> levelText;
    Ref<Text> xpValueText;
    Ref<Text> nameText;
    QV_RECORD(xpSlider, levelText, xpValueText, nameText)

private:
    void Update() override;

    LevelProgress _shown;
};

}  // namespace qv
