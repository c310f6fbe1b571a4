// The older campaign screen, which the game-modes hub has replaced: a card for each story chapter, locked or open on
// the selected tier. In "Campaign" it fills a scrolling deck; "CampaignCarousel" has its cards in the scene and no
// deck.
#pragma once

#include <vector>

#include "engine/ui/widget.h"

namespace qv {
class CampaignDifficultyToggle;
struct ChapterData;
}  // namespace qv

namespace qv::legacy {

class CampaignController : public Component {
public:
    Widget topBar;
    Widget chapterContainer;
    std::string chapterCardPrefab = "ChapterCard";
    Ref<ScrollView> scrollRect;
    std::vector<const ChapterData*> chapters;
    QV_RECORD(topBar, chapterContainer, chapterCardPrefab, scrollRect, chapters)

private:
    void OnEnable() override;
    void OnFirstFrame() override;

    void RefreshChapterStates();
    void RefreshDeck();

    Ref<CampaignDifficultyToggle> _difficultyToggle;  // from the first frame
};

}  // namespace qv::legacy
