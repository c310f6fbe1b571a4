// The bar along the top of most screens (assets/templates/TopBar.json): "Button_Back" with its "Text_Title",
// "ResourceBar" with the chips "Energy", "Gem", "Coin", "Key" and "PvP", and "Button_Home". It is 130 high.
#pragma once

#include <string_view>

#include "engine/ui/widget.h"

namespace qv::TopBar {

// Adds the bar, titled and wired. Home leads to the main menu unless told otherwise.
Widget Add(const Widget& parent, std::string_view title, Owner owner, Action onBack, Action onHome = {});
// The same for a bar that a scene file placed; an empty title leaves the file's.
void Wire(const Widget& bar, std::string_view title, Owner owner, Action onBack, Action onHome = {});
// For a screen that places the bar's title, counters and buttons itself: the bar stops sharing its width.
void TakeOverLayout(const Widget& bar);

}  // namespace qv::TopBar
