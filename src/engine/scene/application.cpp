/*
 * Runs the program's frame in a fixed order and keeps its focus, pause and quit state in one
 * shared State. Step drives the world, routines, scheduler and frame events, each stage seeing
 * what the earlier ones did. The setters tell the world's nodes first and the event's listeners
 * after. Quit only raises a flag for the loop to read, while Shutdown does the actual ending.
 */
#include "engine/scene/application.h"

#include "base/log.h"
#include "base/time.h"
#include "engine/async/scheduler.h"
#include "engine/scene/scenes.h"
#include "engine/scene/world.h"

namespace qv {
namespace {

struct State {
    // Sized by the last point, so EndOfFrame must stay last in the enum.
    Event<> points[static_cast<int>(FramePoint::EndOfFrame) + 1];
    Event<bool> focusChanged;
    Event<bool> pauseChanged;
    Event<> lowMemory;
    Event<> quitting;
    int targetFrameRate = 60;
    bool focused = true;
    bool paused = false;
    bool quitRequested = false;
    bool shuttingDown = false;
};

State& TheApplication() {
    // Never deleted, so the events can still be reached while other statics are destroyed at exit.
    static State& state = *new State;
    return state;
}

}  // namespace

void Application::Step(double elapsedSeconds, const Action& draw) {
    // Leaves before anything else, so a waiting scene load and `draw` wait too.
    if (IsPaused()) return Time::SkipPaused(elapsedSeconds);
    World& world = World::Get();
    Time::BeginFrame(elapsedSeconds);
    Scenes::ActivatePending();
    world.RunFirstFrames();
    At(FramePoint::Input).Raise();
    // Run again after handlers have had their turn, so that what they add can have its first frame
    // before the updates.
    world.RunFirstFrames();
    world.RunUpdates();
    RoutineHandle::ResumeDue();
    Scheduler::RunDue();
    At(FramePoint::Animation).Raise();
    world.RunFirstFrames();
    world.RunLateUpdates();
    At(FramePoint::BeforeRender).Raise();
    At(FramePoint::Layout).Raise();
    if (draw) RunGuarded(draw);
    RoutineHandle::ResumeAtEndOfFrame();
    Scheduler::RunEndOfFrame();
    At(FramePoint::EndOfFrame).Raise();
    world.Flush();
}

Event<>& Application::At(FramePoint point) { return TheApplication().points[static_cast<int>(point)]; }
Event<bool>& Application::FocusChanged() { return TheApplication().focusChanged; }
Event<bool>& Application::PauseChanged() { return TheApplication().pauseChanged; }
Event<>& Application::LowMemory() { return TheApplication().lowMemory; }
Event<>& Application::Quitting() { return TheApplication().quitting; }

bool Application::IsFocused() { return TheApplication().focused; }
bool Application::IsPaused() { return TheApplication().paused; }

void Application::SetFocused(bool focused) {
    // The new value is stored before anyone is told, so handlers that ask IsFocused see it, and
    // setting the same value again raises nothing.
    if (std::exchange(TheApplication().focused, focused) == focused) return;
    World::Get().BroadcastFocus(focused);
    FocusChanged().Raise(focused);
}

void Application::SetPaused(bool paused) {
    if (std::exchange(TheApplication().paused, paused) == paused) return;
    World::Get().BroadcastPause(paused);
    PauseChanged().Raise(paused);
}

int Application::TargetFrameRate() { return TheApplication().targetFrameRate; }
void Application::SetTargetFrameRate(int framesPerSecond) { TheApplication().targetFrameRate = framesPerSecond; }

void Application::Quit() { TheApplication().quitRequested = true; }
bool Application::IsQuitRequested() { return TheApplication().quitRequested; }
bool Application::IsShuttingDown() { return TheApplication().shuttingDown; }

void Application::Shutdown() {
    // Set first, so a quit handler that calls Shutdown again returns here.
    if (std::exchange(TheApplication().shuttingDown, true)) return;
    World::Get().BroadcastQuit();
    Quitting().Raise();
    for (Node* root : Scenes::Roots()) root->Destroy();
    // No later Step need come to flush the destroyed nodes.
    World::Get().Flush();
}

}  // namespace qv
