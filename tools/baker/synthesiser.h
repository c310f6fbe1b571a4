// Plays a score into samples, and writes those as an Ogg Vorbis file.
#pragma once

#include "score.h"

#include <array>

namespace qv::baker {

inline constexpr int kSampleRate = 44100;

// Left and right.
using Samples = std::array<std::vector<float>, 2>;

// What rings on past the end of a loop is laid over its start, so that it repeats without a seam. A sound that plays
// once starts and ends on silence.
Samples Synthesise(const Score& score);
std::string EncodeOgg(const Samples& samples);

}  // namespace qv::baker
