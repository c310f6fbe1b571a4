// Gives a hit its weight by holding game time back for a moment of real time. It never writes the time scale, so it
// cannot undo a pause, and it belongs to no node, so it always ends.
#pragma once

namespace qv::HitStop {

// Stops game time. It replaces a running hit-stop; spans do not add up. Nothing for 0 or less.
void Pause(float seconds);
// Slows game time to that share, at least 0.01. Nothing while time stands still already.
void Slow(float scale, float seconds);

}  // namespace qv::HitStop
