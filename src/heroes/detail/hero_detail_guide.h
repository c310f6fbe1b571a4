// Carries the lessons on gear, skills and talents through the hero's page: a pointer at the tab, then pointers into
// it. It sits beside the HeroDetailPanel.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

class HeroDetailPanel;

class HeroDetailGuide : public Component {
public:
    // For a hero that has just been shown.
    void OfferTabPointers();
    void MaybeShowFactionTalentTutorialTabPointer();
    void MaybeShowFactionTalentContentIntro();

private:
    using Step = Routine (HeroDetailGuide::*)();

    void OnDisable() override;
    HeroDetailPanel& Panel() const;
    const std::string& HeroId() const;
    bool ShowsDiza() const;
    // For a sequence's completion, which may come after the page has gone.
    Action Then(Step step);

    Routine PointAtGearTab();
    Routine PointAtGearSlot();
    Routine PointAtSkillsTab();
    Routine PointAtUltimate();
    Routine PointAtSkillUpgradeButton();
    void PointAtUpgrade(const Widget& button, std::vector<Widget> details);
    Routine KeepTheSkillLessonOnItsControl();
    Routine WaitForTalentLesson(bool (HeroDetailGuide::*tryShow)());
    bool TryPointAtTalentsTab();
    bool TryIntroduceTalents();
    Routine BlockTalentsWhileIntroduced(Widget treeButton);

    RoutineHandle _skillLessonWatch;
    RoutineHandle _factionTalentTabTutorialRoutine;
    RoutineHandle _factionTalentContentTutorialRoutine;
};

}  // namespace qv
