// The panel that explains a skill while its button is held. There is one, on the battle's canvas.
#pragma once

#include "engine/scene/singleton.h"
#include "engine/scene_file/component_type.h"

namespace qv {

struct SkillData;

class SkillTooltip : public Singleton<SkillTooltip> {
public:
    // It opens upwards from the anchor, and stays on screen.
    void Show(const SkillData& skill, const Widget& anchor, int skillLevel);
    void Hide() { _panel.Hidden(); }

    QV_RECORD(_panel, _titleText, _bodyText)

private:
    void OnCreate() override { ClaimInstance(Lasts::ThisScene); }

    Widget _panel;
    Ref<Text> _titleText;
    Ref<Text> _bodyText;
};

}  // namespace qv
