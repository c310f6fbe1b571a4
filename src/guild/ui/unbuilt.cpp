/*
 * Keeps the chat closed: opening returns false and closing does nothing.
 */
#include "guild/ui/chat_controller.h"

namespace qv {

bool ChatController::IsOpen() { return false; }
void ChatController::Close() {}
bool ChatController::OpenGuild() { return false; }

}  // namespace qv
