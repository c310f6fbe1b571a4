// One node of the stage map (assets/templates/StageButton.json). It shows a stage's state, and decides where a tap
// leads. Any of its parts may be absent.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

struct ChapterData;
struct StageData;

class StageButton : public Component {
public:
    Ref<Text> stageNumberText;
    Ref<Image> backgroundImage;
    Widget lockedIcon;
    Widget completedIcon;
    Ref<Button> button;
    Ref<Text> starsText;
    Color unlockedColor{0.4f, 0.2f, 0.6f, 1};
    Color completedColor{0.3f, 0.6f, 0.2f, 1};
    Color lockedColor{0.2f, 0.2f, 0.25f, 1};
    QV_RECORD(stageNumberText, backgroundImage, lockedIcon, completedIcon, button, starsText, unlockedColor,
              completedColor, lockedColor)

    // `data` is null for a node past the chapter's list of stages.
    void Setup(const StageData* data, int chapterNumber, int stageNumber, bool unlocked, bool completed);
    int StageNumber() const { return _stageNumber; }
    bool IsBossEncounter() const;
    void OnClick();

private:
    void ShowStars(bool completed);
    void NotifyOnboarding(const ChapterData* chapter) const;
    bool RefuseClosedDungeonStage(const ChapterData* chapter) const;
    void PlayStoryThenContinue(const ChapterData* chapter);
    void ContinueAfterStory(bool storyJustPlayed);

    const StageData* _data = nullptr;
    int _chapterNumber = 0;
    int _stageNumber = 0;
};

}  // namespace qv
