/*
 * Derives the prototype's stars and stage states from one index: stages before currentStageIndex
 * are cleared, the one at it is current and later ones are locked.
 */
#include "campaign/prototype/chapter_data.h"

#include "base/collections.h"
#include "base/math.h"

namespace qv::prototype {

constexpr int kStarsPerStage = 3;

int ChapterData::TotalStarsEarned() const {
    int stars = 0;
    // Bounded by the list as well, because the index may lie past its end.
    for (int i = 0; i < std::min(currentStageIndex, Count(stages)); ++i)
        stars += Clamp(stages[i].starsEarned, 0, kStarsPerStage);
    return stars;
}

int ChapterData::MaxStars() const { return kStarsPerStage * Count(stages); }

StageState ChapterData::StateOf(int index) const {
    if (index == currentStageIndex) return StageState::Current;
    return index < currentStageIndex ? StageState::Cleared : StageState::Locked;
}

const StageInfo* ChapterData::CurrentStage() const {
    return stages.empty() ? nullptr : &stages[Clamp(currentStageIndex, 0, Count(stages) - 1)];
}

}  // namespace qv::prototype
