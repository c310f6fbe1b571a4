// The chat overlay: a global and a guild channel over any scene.
#pragma once

namespace qv {

namespace ChatController {

bool IsOpen();
void Close();
// Opens the overlay on the guild channel; false when there is no chat to open.
bool OpenGuild();

}  // namespace ChatController
}  // namespace qv
