/*
 * Keeps the game, unscaled and real clocks in one shared struct that BeginFrame moves and the
 * getters read. SkipPaused moves the clocks that run through a pause and leaves game time alone.
 * TimeDip shares the struct, so a dip is timed on the unscaled clock and multiplied into the scale
 * of the frames it covers.
 */
#include "base/time.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "base/time_dip.h"

namespace qv {
namespace {

constexpr double kLongestFrame = 1.0 / 3;

struct {
    double game = 0;
    double previousGame = 0;  // when the frame began
    double unscaled = 0;
    double real = 0;
    double paused = 0;
    float delta = 0;
    float unscaledDelta = 0;
    float scale = 1;
    float dipFactor = 1;
    double dipEnd = 0;
    int64_t frame = 0;
} clocks;

// A frame that ends just short of a multiple, by rounding, counts as reaching it.
bool PassesMultiple(double from, double to, float rate) {
    // At rate 10 a frame from 0.05 to 0.099999 reaches 0.99999, which the rounding lifts past 1,
    // so it ticks. The next frame starts from 1 and does not tick for the same multiple again.
    constexpr double kRounding = 1e-4;
    return std::floor(to * rate + kRounding) != std::floor(from * rate + kRounding);
}

}  // namespace

float Time::Delta() { return clocks.delta; }
float Time::Now() { return static_cast<float>(clocks.game); }
double Time::NowPrecise() { return clocks.game; }

bool Time::Ticks(float rate) { return PassesMultiple(clocks.previousGame, clocks.game, rate); }
bool Time::TicksNext(float rate) { return PassesMultiple(clocks.game, clocks.game + clocks.delta, rate); }
float Time::UnscaledDelta() { return clocks.unscaledDelta; }
float Time::UnscaledNow() { return static_cast<float>(clocks.unscaled); }
float Time::Realtime() { return static_cast<float>(clocks.real); }
double Time::RealtimePrecise() { return clocks.real; }
double Time::Foreground() { return clocks.real - clocks.paused; }
int64_t Time::FrameCount() { return clocks.frame; }
float Time::Scale() { return clocks.scale; }
void Time::SetScale(float scale) { clocks.scale = std::max(0.0f, scale); }

void TimeDip::Start(float factor, float realSeconds) {
    clocks.dipFactor = Clamp01(factor);
    clocks.dipEnd = clocks.unscaled + realSeconds;
}

float TimeDip::Factor() { return clocks.unscaled < clocks.dipEnd ? clocks.dipFactor : 1; }

void Time::BeginFrame(double elapsedSeconds) {
    // At scale 1 a stall of 2 seconds moves game time by 1/3, while real time moves by the full 2.
    const double step = std::min(elapsedSeconds, kLongestFrame);
    // Read before the unscaled clock moves, so even a dip shorter than a frame can slow one.
    const float scale = clocks.scale * TimeDip::Factor();
    ++clocks.frame;
    clocks.real += elapsedSeconds;
    clocks.unscaled += elapsedSeconds;
    clocks.previousGame = clocks.game;
    clocks.game += step * scale;
    clocks.unscaledDelta = static_cast<float>(step);
    clocks.delta = static_cast<float>(step * scale);
}

void Time::SkipPaused(double elapsedSeconds) {
    // Dips are timed on the unscaled clock, so one can run out during a pause.
    clocks.real += elapsedSeconds;
    clocks.unscaled += elapsedSeconds;
    clocks.paused += elapsedSeconds;
}

int Stopwatch::ElapsedMs() const { return RoundToInt(ElapsedSeconds() * 1000); }

}  // namespace qv
