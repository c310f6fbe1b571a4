// The relic forge's older layout: a narrow list beside one large framed panel. It is built only while
// UpgradeSceneController::ForgeFinalPresentationEnabled is off.
#pragma once

#include "core/enums.h"
#include "gear/forge/forge_view.h"

namespace qv::legacy {

const Forge::ForgeLayout& ReferenceForgeLayout();

// The detail panel's share of it.
void EnsureReferencePremiumPanel(Forge::ForgeView& view);
void RefreshReferencePremiumPanel(Forge::ForgeView& view, const PlayerProfile& profile, const OwnedGearData& relic);
// A dark pill in a rarity's colour, with a "Diamond" in it. `shade` is how much of the red and green is left.
void PaintRarityPill(const Widget& pill, Color color, float shade, float outlineAlpha);

}  // namespace qv::legacy
