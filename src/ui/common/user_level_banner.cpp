/*
 * Asks the level progress for a refresh at each update and rewrites the labels and slider only
 * when it reports one, so an unchanged banner costs no text work.
 */
#include "ui/common/user_level_banner.h"

#include "base/log.h"
#include "engine/scene_file/component_type.h"

namespace qv {

QV_COMPONENT(UserLevelBanner);

void UserLevelBanner::Update() {
    if (!_shown.Refresh()) return;
    if (nameText) nameText->Edit().literal = true;
    Widget(nameText).SetText(_shown.name);
    Widget(levelText).SetText(std::to_string(_shown.level));
    Widget(xpValueText).SetText(_shown.maxed ? "MAX" : fmt::format("{}/{}", _shown.experience, _shown.toNext));
    if (xpSlider) xpSlider->SetValue(_shown.Fraction());
}

}  // namespace qv
