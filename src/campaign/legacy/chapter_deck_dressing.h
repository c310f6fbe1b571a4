// The look of the campaign screen's deck, and of each card for the player's progress: its status, its lock, and the
// strip from which star milestones are claimed.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

struct ChapterData;
namespace legacy {
class ChapterCard;
struct ChapterStanding;
}  // namespace legacy

namespace CampaignStagePolish {

void PolishCampaign(const Widget& chapterContainer, ScrollView& scrollRect);
void PolishChapterCard(legacy::ChapterCard& card, const ChapterData& chapter, bool isUnlocked);
void BuildChapterStarRewards(legacy::ChapterCard& card, const ChapterData& chapter, bool isUnlocked,
                             const legacy::ChapterStanding& standing);

}  // namespace CampaignStagePolish
}  // namespace qv
