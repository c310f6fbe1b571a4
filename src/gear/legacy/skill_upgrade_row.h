// A row of the skill panel's older layout: one skill, with a button for each of two kinds of tome. It builds itself.
#pragma once

#include "gear/skill_upgrade_panel.h"

namespace qv::legacy {

class SkillUpgradeRow : public Component {
public:
    void SetVisible(bool visible) { Widget(this).Active(visible); }
    // Without a panel the buttons do nothing.
    void Setup(const SkillData& skill, int skillIndex, int currentLevel, SkillUpgradePanel* panel);

private:
    void BuildSkill(const SkillData& skill, int level);
    void BuildButton(ItemCategory tome, const char* face, float x, int level);

    Ref<SkillUpgradePanel> _panel;
    int _skillIndex = 0;
};

}  // namespace qv::legacy
