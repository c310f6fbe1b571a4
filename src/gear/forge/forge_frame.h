// The steps that both generations of the forge's layout take to frame the screen and its relic list.
#pragma once

#include "gear/forge/forge_view.h"

namespace qv::Forge {

// Finds the canvas and the two panels, sets the canvas up and moves the panels under the safe root. False when the
// scene lacks one of them.
bool PrepareFrame(ForgeView& view);
// Answers the background, which is false when the scene has none.
Widget ApplyBackdrop(const ForgeView& view, const Sprite& picture);
// Hides what the scene decorated the panel with, and answers the node that carries the panel's image.
Widget DisableLegacyPanelDecoration(const Widget& panel);
// True the one time that it is made: the moment to build the header and the viewport.
bool CreateChromeRoot(ForgeView& view);
// Makes the widget the sort tab of that index.
void MakeSortTab(ForgeView& view, const Widget& tab, size_t index);
// Adds the scrolling window of the relic list to the left panel, for the caller to place.
Widget AddRelicViewport(ForgeView& view);
// True the one time that the bar is added.
bool AddSharedTopBar(ForgeView& view);
void BringChromeToFront(const ForgeView& view);

void SetRelicGrid(const Widget& content, Vec2 cell, float spacing, float bottomPadding);
// A row of the relic list, as far as the generations agree: its name, its tap and a hidden child "Selected".
Widget AddRelicRow(ForgeView& view, const HeroRelicRow& row);

}  // namespace qv::Forge
