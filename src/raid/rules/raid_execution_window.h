// The window in which a hero can answer the boss's Devour. The boss sheds every break (defence down or stun) except in
// the window that its Purge opens and its next Devour closes; in there one hero, acting by hand with a ready break
// skill on its own turn, may land a break that stays and turns the Devour into a plain hit.
#pragma once

namespace qv {

class RaidExecutionWindow {
public:
    enum class BreakVerdict { Stays, Shed };

    // A Purge resets it open; a phase change and the end of every Devour reset it closed.
    void Reset(bool open);
    // Whether the hero whose turn begins may become the ready actor.
    bool AcceptsReadyActor() const { return _open && !_failed && !_landed; }
    // A hero's hit has left a break on the boss.
    BreakVerdict BreakSeen(bool byReadyActor, bool autoplay);
    // The ready actor's action has resolved; true when its break never came and the boss sheds whatever it has.
    bool ReadyActorActed();

    bool IsOpen() const { return _open; }
    bool BreakLanded() const { return _landed; }
    bool Failed() const { return _failed; }
    bool FailedWithReadyBreak() const { return _failedWithReadyBreak; }

private:
    bool _open = false;
    bool _landed = false;
    bool _failed = false;
    bool _failedWithReadyBreak = false;
};

}  // namespace qv
