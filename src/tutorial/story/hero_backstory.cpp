/*
 * Finds a hero's written story by building its asset path from the name.
 */
#include "tutorial/story/hero_backstory.h"

#include "base/data_assets.h"

namespace qv {

const HeroBackstory* HeroBackstory::LoadFor(const std::string& heroName) {
    return DataAssets::Load<HeroBackstory>("Story/Backstories/Backstory_" + heroName);
}

}  // namespace qv
