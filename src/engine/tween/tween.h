// Animations that run by themselves:
//
//     Tween::Scale(_panel, 1, 0.3f).Eased(Ease::OutBack).Delay(0.1f).OwnedBy(this);
//
// A tween starts in the frame it is made in, from the value its target has when its delay is over. It eases OutQuad on
// game time unless told otherwise, and ends with its target or its owner. A Tween is a handle that may be dropped;
// it is false once the tween has ended, and calls on it then do nothing.
#pragma once

#include <functional>
#include <memory>

#include "engine/async/routine.h"
#include "engine/tween/ease.h"
#include "engine/ui/widget.h"

namespace qv {

struct TweenState;

class Tween {
public:
    Tween() = default;

    // `apply` gets the values from `from` to `to`.
    static Tween Value(Owner owner, float from, float to, float seconds, std::function<void(float)> apply);
    static Tween Move(const Widget& target, Vec2 position, float seconds);
    static Tween MoveX(const Widget& target, float x, float seconds);
    static Tween MoveY(const Widget& target, float y, float seconds);
    static Tween Resize(const Widget& target, Vec2 sizeDelta, float seconds);
    static Tween Scale(const Widget& target, float scale, float seconds);
    static Tween Scale(const Widget& target, Vec2 scale, float seconds);
    // By that many degrees, anticlockwise.
    static Tween Turn(const Widget& target, float degrees, float seconds);
    // The node's CanvasGroup if it has one, else its graphic; with neither it gets a group.
    static Tween Fade(const Widget& target, float alpha, float seconds);
    static Tween Tint(const Widget& target, Color color, float seconds);
    // These three end where they began. The vibrato is the swings a second; the elasticity how far it swings back.
    static Tween PunchScale(const Widget& target, float punch, float seconds, int vibrato = 10, float elasticity = 1);
    static Tween ShakePosition(const Widget& target, float strength, float seconds, int vibrato = 10);
    static Tween ShakeRotation(const Widget& target, float degrees, float seconds, int vibrato = 10);

    static constexpr int kEndless = -1;
    Tween Eased(Ease ease, float overshoot = kUsualOvershoot) const;
    Tween Delay(float seconds) const;
    // Waits for another tween to end, before its own delay: a sequence.
    Tween After(const Tween& other) const;
    // `count` passes, each from the start again; or there and back by turns.
    Tween Loop(int count = kEndless) const;
    Tween Yoyo(int count = kEndless) const;
    Tween Unscaled() const;
    Tween OwnedBy(Owner owner) const;
    // Not called for a tween that is killed or loses its target.
    Tween OnComplete(Owner owner, Action action) const;

    explicit operator bool() const;
    // co_await tween.Ended();
    Wait Ended() const;
    // Kill leaves things where they stand; Complete jumps to the end.
    void Kill() const;
    void Complete() const;
    static void KillOwnedBy(const Owner& owner);
    static void KillOn(const Widget& target);
    static void CompleteOn(const Widget& target);

private:
    explicit Tween(std::weak_ptr<TweenState> state) : _state(std::move(state)) {}
    // `begin` reads the starting value and answers the function that shows a progress.
    static Tween Start(Owner target, float seconds, std::function<std::function<void(float)>()> begin);
    Tween AsWobble(std::string_view kind) const;
    Tween Change(const std::function<void(TweenState&)>& change) const;

    std::weak_ptr<TweenState> _state;
};

enum class TimeBase { Game, Unscaled };

// For routines: calls `step` once a frame with the progress, which is already above 0 in this frame and ends on
// exactly 1.  co_await Animate(0.2f, [this](float p) { _dim->SetAlpha(p); }, TimeBase::Unscaled);
Routine Animate(float seconds, std::function<void(float)> step, TimeBase time = TimeBase::Game);

}  // namespace qv
