/*
 * Keeps its own copy of the hero that Setup receives.
 */
#include "prep/squad/hero_pool_item_ui.h"

#include "engine/scene_file/component_type.h"

namespace qv {

QV_COMPONENT(HeroPoolItemUI);

void HeroPoolItemUI::Setup(const OwnedHero& hero) { Hero = hero; }

}  // namespace qv
