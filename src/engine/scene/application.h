// The running program as the game sees it: the frame step, focus, pause and quitting. The window's loop, the script
// driver and the tests all move the game through Step.
#pragma once

#include "base/event.h"

namespace qv {

// The points of a frame that the engine's other layers, and now and then the game, hook into.
enum class FramePoint {
    Input,         // before any Update
    Animation,     // after the updates, routines and delayed calls; before LateUpdate
    BeforeRender,  // after LateUpdate
    Layout,        // the last thing before drawing
    EndOfFrame,    // after drawing, before destroyed objects go
};

class Application {
public:
    static constexpr double kFrameSeconds = 1.0 / 60;

    // One frame: a waiting scene load, input, first frames, updates, routines, tasks, late updates, layout, `draw`,
    // the end-of-frame waits, and destruction. While paused, only the real clock moves.
    static void Step(double elapsedSeconds = kFrameSeconds, const Action& draw = {});
    static Event<>& At(FramePoint point);

    static bool IsFocused();
    static bool IsPaused();
    static void SetFocused(bool focused);
    static void SetPaused(bool paused);
    static Event<bool>& FocusChanged();
    static Event<bool>& PauseChanged();
    static Event<>& LowMemory();

    // The frame rate that the window's loop should not exceed.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // Asks the loop to end after this frame.
    static void Quit();
    static bool IsQuitRequested();
    // The loop's last call: OnApplicationQuit, the Quitting event, then every node is destroyed.
    static void Shutdown();
    static bool IsShuttingDown();
    static Event<>& Quitting();
};

}  // namespace qv
