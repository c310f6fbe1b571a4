/*
 * Turns hit-stops into time dips; Slow first checks the current pace, so it cannot replace a full
 * stop with a slowdown.
 */
#include "battle/presentation/hit_stop.h"

#include <algorithm>

#include "base/time.h"
#include "base/time_dip.h"

namespace qv::HitStop {
namespace {

constexpr float kSlowest = 0.01f;

}  // namespace

void Pause(float seconds) {
    if (seconds > 0) TimeDip::Start(0, seconds);
}

void Slow(float scale, float seconds) {
    if (seconds > 0 && Time::Scale() * TimeDip::Factor() > 0) TimeDip::Start(std::max(scale, kSlowest), seconds);
}

}  // namespace qv::HitStop
