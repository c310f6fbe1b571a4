// The prototype stage map's own chapter. It has nothing to do with the live game's chapters or with the profile.
#pragma once

#include <string>
#include <vector>

#include "base/enum.h"
#include "base/record.h"

namespace qv::prototype {

QV_ENUM(StageState, Locked, Current, Cleared);

struct StageInfo {
    std::string stageCode = "1-1";
    int recommendedPower = 1000;
    int starsEarned = 0;
    QV_RECORD(stageCode, recommendedPower, starsEarned)
};

struct StarReward {
    int starThreshold = 5;
    std::string icon;
    std::string description = "14 gems";
    QV_RECORD(starThreshold, icon, description)
};

struct ChapterData {
    int chapterNumber = 1;
    std::string chapterTitle = "Ashes of Ashgrove";
    std::string chapterSubtitle = "Clear the route, collect stars, unlock chapter rewards";
    std::string background;
    std::vector<StageInfo> stages;
    int currentStageIndex = 2;
    std::vector<StarReward> starRewards;
    QV_RECORD(chapterNumber, chapterTitle, chapterSubtitle, background, stages, currentStageIndex, starRewards)

    // Of the cleared stages.
    int TotalStarsEarned() const;
    int MaxStars() const;
    StageState StateOf(int index) const;
    // The nearest one when the index is off the list; null without stages.
    const StageInfo* CurrentStage() const;
};

}  // namespace qv::prototype
