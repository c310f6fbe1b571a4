// Shows a hero's backstory. Opening it unlocks the sections that the player has earned.
#pragma once

namespace qv {

struct HeroData;

namespace HeroBackstoryPopup {

void Show(const HeroData* hero, int heroLevel);

}  // namespace HeroBackstoryPopup
}  // namespace qv
