// The frame clocks, in seconds. They move only between frames, by what the frame step is given, so that a script
// replays a run exactly.
#pragma once

#include <cstdint>

namespace qv {

class Time {
public:
    // Game time follows the time scale.
    static float Delta();
    static float Now();
    static double NowPrecise();
    // The length of a frame is capped here, so that an animation survives a stall.
    static float UnscaledDelta();
    static float UnscaledNow();
    // Since start-up, uncapped.
    static float Realtime();
    static double RealtimePrecise();
    // Real time less the time spent paused.
    static double Foreground();
    static int64_t FrameCount();
    // True on the frames where game time passes a multiple of 1 / `rate`: a slow motion that moves only then is
    // drawn `rate` times a second, and all such motions of one rate move on the same frames.
    static bool Ticks(float rate);
    // Whether the next frame will, if it is as long as this one.
    static bool TicksNext(float rate);

    static float Scale();
    static void SetScale(float scale);

    // For the frame step.
    static void BeginFrame(double elapsedSeconds);
    static void SkipPaused(double elapsedSeconds);
};

// Measures real time from its creation.
class Stopwatch {
public:
    void Restart() { _startedAt = Time::RealtimePrecise(); }
    double ElapsedSeconds() const { return Time::RealtimePrecise() - _startedAt; }
    int ElapsedMs() const;

private:
    double _startedAt = Time::RealtimePrecise();
};

}  // namespace qv
