// An item of a roster list that only remembers its hero.
#pragma once

#include "core/definitions/owned_hero.h"
#include "engine/scene/component.h"

namespace qv {

class HeroPoolItemUI : public Component {
public:
    OwnedHero Hero;

    void Setup(const OwnedHero& hero);
};

}  // namespace qv
