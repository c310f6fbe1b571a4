// What the GEAR and SKILLS tabs share: a title above, and below a button to their full screen.
#pragma once

#include <string>

#include "engine/ui/widget.h"

namespace qv::TabFrame {

// Fills the content area, and answers the container for the tab's tiles.
Widget Build(const Widget& content, const std::string& name, const std::string& title, const std::string& buttonLabel,
             Owner owner, Action onButton);

}  // namespace qv::TabFrame
