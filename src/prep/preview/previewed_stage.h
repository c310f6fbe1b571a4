// A stage of the selected chapter with what one win of it pays, by the rules of its kind.
#pragma once

#include "battle/rules/stage_reward_calculator.h"

namespace qv {

struct PreviewedStage {
    enum class Kind { Campaign, Hard, Dungeon, Faction };

    PreviewedStage(const StageData* data, int chapterNum, int stageNum);

    // "3-7", whatever the tier.
    std::string StageId() const;
    // The chapters whose shard heroes and whose materials the stage drops.
    int HeroChapter() const;
    int MaterialChapter() const;
    bool IsHardCompleted() const;
    bool DungeonFirstClearConsumed() const;
    // A win would be the stage's first, which pays its first-clear experience on top.
    bool IsFirstClear() const;

    const StageData* data;
    const ChapterData* chapter;
    int chapterNum;
    int stageNum;
    int balanceChapter;
    Kind kind = Kind::Campaign;
    StageRewardCalculator::StageRewardPreview rewards;
};

}  // namespace qv
