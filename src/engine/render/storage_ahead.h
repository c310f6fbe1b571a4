// Storage for a large render target that a coming frame will make, asked for ahead of it, as the light's picture that
// a fight's first pan makes: the renderer makes it in the frames between, while they have time, and keeps it as it
// keeps a target given up, for the next target made of that size within the screen. Made in the frame that needs it,
// in fresh pages, such a target took 0.9 to 6 ms of the game's thread at 1920x1080.
#pragma once

#include <optional>

#include "engine/render/heap_room.h"

namespace qv {

// For a target of that many pixels kept in memory too, in the window's order of rows. The last asked for stands.
void KeepStorageAhead(int width, int height);
// The renderer's, once a frame.
std::optional<TargetSizes::Size> TakeStorageAhead();

}  // namespace qv
