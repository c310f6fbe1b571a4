#include "engine/host/message_box.h"

#include <SDL.h>

#include <cstdlib>

namespace qv::MessageBox {

bool ShowError(const std::string& title, const std::string& message) {
    // Without a display the system's message box would only fail, after a search for one.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
}

}  // namespace qv::MessageBox
