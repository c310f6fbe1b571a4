// The chat overlay.
#pragma once

namespace qv {

namespace ChatController {

bool IsOpen();
void Close();

}  // namespace ChatController
}  // namespace qv
