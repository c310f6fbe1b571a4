// The selected hero's artifact on the forge: the square slot over the relic, and its row under the relic's stats.
#pragma once

#include "gear/forge/forge_view.h"

namespace qv::Forge {

void BuildReferenceAccessorySlot(ForgeView& view, const Widget& relicStage);
// Fills the slot and the row, if the detail panel is built.
void RefreshArtifact(const ForgeView& view, const PlayerProfile& profile);

}  // namespace qv::Forge
