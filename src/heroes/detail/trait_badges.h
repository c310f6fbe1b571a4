// A hero's element, faction and leadership, each as a tinted sign with its name.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

struct HeroData;

namespace TraitBadges {

struct Look {
    Vec2 size;
    float fontSize = 20;
};

// Replaces the children of a row or a column.
void Build(const Widget& parent, const HeroData& hero, const Look& look);

}  // namespace TraitBadges
}  // namespace qv
