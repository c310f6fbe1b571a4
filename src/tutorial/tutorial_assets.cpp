/*
 * Returns the first set found under Tutorial, or one shared empty set, so callers always get a
 * reference.
 */
#include "tutorial/tutorial_assets.h"

#include "base/data_assets.h"

namespace qv {

const TutorialAssets& TutorialAssets::Load() {
    static const TutorialAssets& none = *DataAssets::Keep(TutorialAssets{});
    const auto sets = DataAssets::LoadAll<TutorialAssets>("Tutorial");
    return sets.empty() ? none : *sets.front();
}

}  // namespace qv
