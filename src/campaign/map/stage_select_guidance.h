// The guide's pointers and introductions on the stage map, and the hero unlocks that are celebrated there. Each waits
// until no other overlay is up, and at most one of each kind runs.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

class StageSelectController;

class StageSelectGuidance : public Component {
public:
    explicit StageSelectGuidance(StageSelectController& screen);

    // Once the map is drawn.
    void Begin();
    void OnAuthoritativeProfileApplied();

private:
    void OnEnable() override;
    void OnDisable() override;

    void MaybeShowStage2Pointer();
    void MaybeStartEarlyRetentionFlow();
    void MaybeShowGoHomePointer();
    void RequestPendingHeroUnlockPresentation();
    void MaybeShowDungeonIntro();
    void MaybeShowFactionIntro();
    void MaybeShowChapterAdvancePointer();
    void MaybeFocusPendingStage();

    Routine Stage2Pointer();
    void ShowStage2Guide(const Ref<Button>& target, Action onComplete = {});
    Routine Stage2PointerAfterTheTutorial();
    Routine GoHomePointer();
    Routine PresentHeroUnlocks();
    Routine DungeonIntro();
    Routine FactionIntro();
    Routine ChapterAdvancePointer(int nextChapter);
    Routine FocusStage(int stageNumber);

    Ref<Button> ButtonOf(int stageNumber) const;
    // Null unless it is on screen and unlocked.
    Ref<Button> ReadyButtonOf(int stageNumber) const;

    StageSelectController& _screen;  // on the same node
    RoutineHandle _stage2PointerRoutine;
    RoutineHandle _earlyRetentionRoutine;
    RoutineHandle _heroUnlockRoutine;
};

}  // namespace qv
