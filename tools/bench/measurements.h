// The benchmark's two steps. Each plays the real game with no display, on virtual time.
#pragma once

#include <string>

namespace qv::bench {

// On a clock that all processes share.
double WallMilliseconds();

// A player with every hero, in the middle of the campaign.
void PrepareSave(const std::string& folder);
void MeasureAll(const std::string& folder, double processStartedAt, bool detail);

}  // namespace qv::bench
