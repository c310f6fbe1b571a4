// A message in a window of the system's own, for what the player must read although the game's window never opened.
#pragma once

#include <string>

namespace qv::MessageBox {

// Shows the message and waits until the player closes it. False when there is no display to show it on.
bool ShowError(const std::string& title, const std::string& message);

}  // namespace qv::MessageBox
