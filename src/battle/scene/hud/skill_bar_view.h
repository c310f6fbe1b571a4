// Shows what the SkillBar has on offer: three slots, whose skills they are, and the hint while an ally is awaited.
#pragma once

#include <array>
#include <memory>

#include "battle/scene/hud/skill_button_slot.h"

namespace qv {

class BattleUnit;
class SkillBar;

class SkillBarView : public Component {
public:
    Ref<SkillButtonSlot> slot1;
    Ref<SkillButtonSlot> slot2;
    Ref<SkillButtonSlot> slot3;
    Ref<Text> targetingHint;
    Ref<Image> heroPortrait;
    Ref<Text> heroName;

    QV_RECORD(slot1, slot2, slot3, targetingHint, heroPortrait, heroName)

    std::vector<Ref<SkillButtonSlot>> Slots() const { return {slot1, slot2, slot3}; }
    // Adds to `picture` what the bar would show of a hero who comes to act: the bust and the skills.
    void DrawHeroAhead(DrawList& picture, const BattleUnit& hero) const;

private:
    void OnFirstFrame() override;
    void Refresh();
    void ShowActiveHero();
    void ShowWaitingSkills(const BattleUnit* unit);
    void ReadNextHeroAhead() const;

    Ref<SkillBar> _bar;
    // In each empty socket, dimmed, the skill that the waiting hero will have there.
    std::array<Widget, 3> _waitingSkills;
    std::weak_ptr<const BattleUnit> _lastActing;
};

}  // namespace qv
