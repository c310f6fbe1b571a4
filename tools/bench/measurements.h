// The benchmark's two steps. Each plays the real game with no display, on virtual time.
#pragma once

#include <string>

namespace qv::bench {

// On a clock that all processes share.
double WallMilliseconds();

// A player with every hero, in the middle of the campaign, and `spareGear` more pieces of gear.
void PrepareSave(const std::string& folder, int spareGear);
void MeasureAll(const std::string& folder, double processStartedAt, bool detail);
// Up to the main menu alone.
void MeasureBoot(const std::string& folder, const std::string& figure);

}  // namespace qv::bench
