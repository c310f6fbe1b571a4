// What a routine or a task can wait for:  co_await NextFrame();  co_await Seconds(0.3f);
// Every wait lasts at least until the next frame (EndOfFrame: until the end of this one).
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>

namespace qv {

class Wait {
public:
    enum class Kind { Frames, GameTime, RealTime, Condition, EndOfFrame };

    Wait();
    Wait(Kind kind, double amount, std::function<bool()> condition = {});
    Wait(const Wait&);
    Wait& operator=(const Wait&);
    ~Wait();

    bool IsOver() const;
    bool IsForEndOfFrame() const { return _kind == Kind::EndOfFrame; }

    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> task) const;
    void await_resume() const {}

private:
    Kind _kind = Kind::Frames;
    int64_t _startFrame = 0;
    double _deadline = 0;
    std::function<bool()> _condition;
};

Wait NextFrame();
Wait Frames(int count);
Wait Seconds(float seconds);      // game time: stands still while the time scale is 0
Wait RealSeconds(float seconds);  // ignores the time scale
Wait EndOfFrame();
// Goes on at once when the condition already holds; otherwise it is asked once a frame.
Wait Until(std::function<bool()> condition);

}  // namespace qv
