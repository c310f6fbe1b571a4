// The draws that a coming frame will make for the first time in the process, made ahead of it: a software rasteriser
// compiles the code of each kind of draw as the first of that kind is made, 2 to 5 ms on the game's thread, and a
// fight's first pan draws the pictures of its layers over the window, which no screen before it did.
#pragma once

namespace qv {

// Draws of a render target's picture over the window, made in the frames after the ask, one kind a frame, each once in
// the process, while nothing is shown by them.
void ReadyTargetDrawsAhead();
// The renderer's, once a frame: whether they were asked for since it last looked.
bool TakeTargetDrawsAhead();

}  // namespace qv
