// The scene "StageSelect": the selected chapter's stages on its map, whether story, weekly dungeon or faction.
#pragma once

#include <string>

#include "campaign/map/chapter_browser.h"
#include "engine/ui/widget.h"

namespace qv {

class CampaignDifficultyToggle;
class DungeonWeekSync;
class StageButton;
class StageSelectGuidance;

class StageSelectController : public Component {
public:
    // A stage of chapter 1 that the map opens by itself on arrival; 0 for none.
    static inline int PendingFocusStageNumber = 0;

    Ref<Image> backgroundImage;
    Widget stageContainer;
    std::string stageButtonPrefab = "StageButton";
    Widget topBar;
    Ref<ChapterBrowser> chapterBrowser;
    Ref<Text> progressionHintText;
    Ref<Image> progressionHintBg;
    Widget dungeonSyncStatus;
    QV_RECORD(backgroundImage, stageContainer, stageButtonPrefab, topBar, chapterBrowser, progressionHintText,
              progressionHintBg, dungeonSyncStatus)

    // The parent of the map, its panels and the top bar.
    Widget Root() const { return stageContainer.Parent(); }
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
    void RefreshDifficultyToggle();
    void OnAuthoritativeProfileApplied();
    void FollowScreen();

    void AddDungeonWeekSync();
    void ShowDungeonSyncStatus(const std::string& message, bool retryAvailable);
    void SetDungeonInteractionBlocked(bool blocked);

    Ref<DungeonWeekSync> _dungeonSync;
    Ref<StageSelectGuidance> _guidance;
    Ref<CampaignDifficultyToggle> _difficultyToggle;
    // The screen that the map was last laid out for.
    Vec2 _layoutScreenSize;
    Rect _layoutSafeArea;
};

}  // namespace qv
