// The scene "StageSelect": the selected chapter's stages on its map, whether story, weekly dungeon or faction.
#pragma once

#include <string>

#include "engine/ui/widget.h"

namespace qv {

class CampaignDifficultyToggle;
class ChapterBrowser;
class DungeonWeekSync;
class StageButton;
class StageSelectGuidance;

class StageSelectController : public Component {
public:
    // A stage of chapter 1 that the map opens by itself on arrival; 0 for none.
    static inline int PendingFocusStageNumber = 0;

    Ref<Image> backgroundImage;
    Ref<Text> chapterTitleText;
    Ref<Text> chapterDescText;
    Widget stageContainer;
    std::string stageButtonPrefab = "StageButton";
    Ref<Button> backButton;
    Ref<Text> progressionHintText;
    Ref<Image> progressionHintBg;
    QV_RECORD(backgroundImage, chapterTitleText, chapterDescText, stageContainer, stageButtonPrefab, backButton,
              progressionHintText, progressionHintBg)

    // The parent of the map, its panels and the top bar.
    Widget Root() const;
    StageButton* FindStageButton(int stageNumber) const;
    // While true, nothing on a dungeon's map may start a battle or a claim.
    bool IsDungeonWeekRefreshPending() const;

    void RebuildForSelectedChapter();
    void UpdateProgressionHint();
    void OnBack();

private:
    void OnFirstFrame() override;
    void Update() override;

    void BuildStageButtons();
    void RefreshStageStates();
    void DressMap();
    void OnAuthoritativeProfileApplied();
    void EnsureDifficultyToggle();
    void CreateRuntimeHintBanner();
    void AddDungeonWeekSync();
    void SetDungeonInteractionBlocked(bool blocked);
    void FollowScreen();
    Routine RemoveGenericSafeAreas();

    Ref<DungeonWeekSync> _dungeonSync;
    Ref<StageSelectGuidance> _guidance;
    Ref<ChapterBrowser> _chapterBrowser;
    Ref<CampaignDifficultyToggle> _difficultyToggle;
    // The screen that the map was last laid out for.
    Vec2 _layoutScreenSize;
    Rect _layoutSafeArea;
};

}  // namespace qv
