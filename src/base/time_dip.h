// A brief slowing of game time that multiplies the time scale and leaves it untouched, so that it and a pause can
// never undo one another. It runs out by itself, on the frame clock.
#pragma once

namespace qv::TimeDip {

// From the next frame on, replacing a running dip.
void Start(float factor, float realSeconds);
// 1 while there is none.
float Factor();

}  // namespace qv::TimeDip
