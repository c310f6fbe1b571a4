// The layout of the relic forge that players see: the relic list on the left, the relic on its magic circle, its stats
// on the right, and the forge bar along the bottom.
#pragma once

#include "gear/forge/forge_view.h"

namespace qv::Forge {

const ForgeLayout& ForgeFinalLayout();

// The detail panel's share of it.
void EnsureForgeFinalPremiumPanel(ForgeView& view);
void RefreshForgeFinalPremiumPanel(ForgeView& view, const PlayerProfile& profile, const OwnedGearData& relic);

}  // namespace qv::Forge
