/*
 * Runs tweens from one shared list, which a hook advances at the Animation point of a frame. The
 * factories put a TweenState with a `begin` function into that list and hand back a weak handle,
 * and the chained setters alter the state through Change. When the delay is over, `begin` reads
 * the starting value and gives the function that shows each progress from then on. A tween leaves
 * the list after it has finished, was killed, or lost its target or owner. Loops that may call
 * setters or completions walk a copy of the list, since those may start tweens.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/math.h"
#include "base/time.h"
#include "engine/scene/application.h"
#include "engine/ui/canvas.h"

namespace qv {

using ShowProgress = std::function<void(float)>;

// The list owns these and handles hold them weakly, so dropping a handle does not stop its tween.
struct TweenState {
    Owner target;
    Owner owner = kForever;
    float seconds = 0;
    std::function<ShowProgress()> begin;
    // Empty until the first Show, which is also how AsWobble tells a tween that has started from
    // one that still waits.
    ShowProgress show;
    Ease ease = Ease::OutQuad;
    float overshoot = kUsualOvershoot;
    float delay = 0;
    Tween predecessor;
    // Negative means endless.
    int passes = 1;
    bool yoyo = false;
    bool unscaled = false;
    // Keeps no copy of the text, so it must outlive the tween; the callers here pass literals.
    // Empty for a tween that is no wobble.
    std::string_view wobble;
    Owner completionOwner;
    Action completion;
    // Includes the delay, but not the time spent waiting for the predecessor.
    double elapsed = 0;
    bool killed = false;

    bool IsRunning() const { return !killed && target.IsAlive() && owner.IsAlive(); }

    void Show(float t) {
        const bool shown = RunGuarded([&] {
            if (!show) show = begin();
            show(Eased(ease, t, overshoot));
        });
        // When RunGuarded answers false the tween is dead, so a failing setter is not tried again
        // next frame.
        killed |= !shown;
    }

    // Also works on a tween that still waits: Show then calls `begin` first and jumps straight to
    // the end.
    void Finish() {
        if (!IsRunning()) return;
        // Set before anything is shown, so that a Complete from within the setter or the
        // completion finds the tween ended and does not run it twice.
        killed = true;
        // An even number of passes there and back ends at the start: Yoyo(2) rests on 0, Yoyo(3)
        // on 1. An endless yoyo that is completed goes to 0.
        Show(yoyo && (passes % 2 == 0 || passes < 0) ? 0 : 1);
        if (completion && completionOwner.IsAlive()) RunGuarded(completion);
    }

    void Advance() {
        // A predecessor turns false once it has ended. Until then no time is counted, so the delay
        // begins after it.
        if (!IsRunning() || predecessor) return;
        elapsed += unscaled ? Time::UnscaledDelta() : Time::Delta();
        if (elapsed < delay) return;
        // Passes done so far, with the current one as the fraction. With a delay of 0.1 and 0.5
        // seconds a pass, 0.7 elapsed gives 1.2: the second pass at 0.2, which a yoyo shows as
        // 0.8.
        const double done = seconds > 0 ? (elapsed - delay) / seconds : 0;
        // A tween without length finishes at once even if endless, as it has no progress to loop
        // through.
        if (seconds <= 0 || (passes >= 0 && done >= passes)) return Finish();
        const float t = static_cast<float>(done - std::floor(done));
        Show(yoyo && std::fmod(done, 2) >= 1 ? 1 - t : t);
    }
};

namespace {

using Tweens = std::vector<std::shared_ptr<TweenState>>;

// Made on first use and never destroyed, so it can be used while other statics are being set up or
// torn down.
Tweens& AllTweens() {
    static Tweens& tweens = *new Tweens;
    return tweens;
}

void AdvanceAll() {
    // The copy keeps the walk valid when a setter or completion starts a tween, and keeps the
    // states alive meanwhile. A tween added during the walk first advances in the next one.
    for (const auto& tween : Tweens(AllTweens())) tween->Advance();
    std::erase_if(AllTweens(), [](const auto& tween) { return !tween->IsRunning(); });
}

// Only the subscription matters; it is made while statics are initialised.
[[maybe_unused]] const int kHook = Application::At(FramePoint::Animation).Subscribe(kForever, &AdvanceAll);

// The `begin` of a tween that takes one property from where it stands to a goal.
template <class Get, class Set, class Value>
std::function<ShowProgress()> Towards(Get get, Set set, Value goal) {
    // `get` runs when the tween begins, not when it is made. Unclamped, because the Back curves
    // leave 0 … 1; at 1 the goal itself is set, so that no rounding error stays behind.
    return [=] { return [from = get(), set, goal](float t) { set(t == 1 ? goal : LerpUnclamped(from, goal, t)); }; };
}

// Darts between points in ever-changing directions and dies away. The points are fixed, so a shake draws no chance.
Vec2 ShakeAt(float t, float seconds, int vibrato) {
    // At least 2, as the first and last points are the resting place and something must lie
    // between. A vibrato of 10 over 0.3 seconds gives 3 darts: point 1 at full length, point 2 at
    // two thirds, points 0 and 3 at rest.
    const int darts = std::max(2, RoundToInt(vibrato * seconds));
    const auto point = [darts](int i) {
        return i <= 0 || i >= darts ? Vec2{} : Vec2::FromAngle(i * 162.0f) * (1 - (i - 1.0f) / darts);
    };
    // With 3 darts, t = 0.5 lies halfway between points 1 and 2. At t = 1 both points are zero, so
    // the shake ends exactly at rest.
    const int index = FloorToInt(t * darts);
    return Lerp(point(index), point(index + 1), t * darts - index);
}

}  // namespace

// A dead target gives an empty handle, which the chained setters pass on unchanged.
Tween Tween::Start(Owner target, float seconds, std::function<ShowProgress()> begin) {
    if (!target.IsAlive()) return {};
    const auto state = std::make_shared<TweenState>();
    state->target = target;
    state->seconds = seconds;
    state->begin = std::move(begin);
    AllTweens().push_back(state);
    return Tween(state);
}

// The owner is the target as well, so a later OwnedBy adds a second condition for living on
// instead of replacing the first.
Tween Tween::Value(Owner owner, float from, float to, float seconds, std::function<void(float)> apply) {
    return Start(owner, seconds, Towards([from] { return from; }, apply, to)).OwnedBy(owner);
}

Tween Tween::Move(const Widget& target, Vec2 position, float seconds) {
    const auto set = [target](Vec2 value) { target.Position(value); };
    return Start(target.AsOwner(), seconds, Towards([target] { return target->Position(); }, set, position));
}

Tween Tween::MoveX(const Widget& target, float x, float seconds) {
    // Reads y anew at each step, so that a MoveY on the same widget can run alongside. MoveY does
    // the same with x.
    const auto set = [target](float value) { target.Position({value, target->Position().y}); };
    return Start(target.AsOwner(), seconds, Towards([target] { return target->Position().x; }, set, x));
}

Tween Tween::MoveY(const Widget& target, float y, float seconds) {
    const auto set = [target](float value) { target.Position({target->Position().x, value}); };
    return Start(target.AsOwner(), seconds, Towards([target] { return target->Position().y; }, set, y));
}

Tween Tween::Resize(const Widget& target, Vec2 sizeDelta, float seconds) {
    const auto set = [target](Vec2 value) { target.Size(value); };
    return Start(target.AsOwner(), seconds, Towards([target] { return target->SizeDelta(); }, set, sizeDelta));
}

Tween Tween::Scale(const Widget& target, float scale, float seconds) { return Scale(target, {scale, scale}, seconds); }

Tween Tween::Scale(const Widget& target, Vec2 scale, float seconds) {
    const auto set = [target](Vec2 value) { target.Scale(value); };
    return Start(target.AsOwner(), seconds, Towards([target] { return target->Scale(); }, set, scale));
}

// Adds to the starting angle, so 720 makes two whole turns instead of ending where it began.
Tween Tween::Turn(const Widget& target, float degrees, float seconds) {
    return Start(target.AsOwner(), seconds,
                 [=] { return [=, from = target->Rotation()](float t) { target.Rotation(from + degrees * t); }; });
}

Tween Tween::Fade(const Widget& target, float alpha, float seconds) {
    // Needed because the lines below look into the node before Start could turn a dead target
    // away.
    if (!target) return {};
    const auto fade = [&](auto part) {
        // Clamped because a Back curve can carry the value outside 0 … 1.
        const auto set = [part](float value) { part->SetAlpha(Clamp01(value)); };
        return Start(target.AsOwner(), seconds, Towards([part] { return part->Alpha(); }, set, alpha));
    };
    const Ref<Graphic> graphic = target;
    if (graphic && !target->GetComponent<CanvasGroup>()) return fade(graphic);
    // The group is added here, when the tween is made, even if a delay follows.
    return fade(Ref<CanvasGroup>(target.With<CanvasGroup>()));
}

Tween Tween::Tint(const Widget& target, Color color, float seconds) {
    const Ref<Graphic> graphic = target;
    if (!graphic) return {};
    return Start(target.AsOwner(), seconds,
                 [=] { return [=, from = graphic->GetColor()](float t) { graphic->SetColor(Lerp(from, color, t)); }; });
}

Tween Tween::PunchScale(const Widget& target, float punch, float seconds, int vibrato, float elasticity) {
    // Half waves of the sine, out and back by turns.
    const int swings = std::max(2, RoundToInt(vibrato * seconds));
    const auto begin = [=] {
        return [=, rest = target->Scale()](float t) {
            // The divisor undoes the fading at the first peak, so that it reaches the full punch.
            // With 3 swings the peak is near t = 1/6, where 5/6 is divided by 5/6. The factor 1 -
            // t makes the end exactly zero.
            const float swing = std::sin(t * swings * kPi) * (1 - t) / (1 - 0.5f / swings);
            const float amount = punch * swing * (swing < 0 ? elasticity : 1);
            target.Scale(rest + Vec2{amount, amount});
        };
    };
    return Start(target.AsOwner(), seconds, begin).AsWobble("scale");
}

Tween Tween::ShakePosition(const Widget& target, float strength, float seconds, int vibrato) {
    const auto begin = [=] {
        // The resting place is kept for the whole shake, so a Move on the same widget would be
        // overwritten, not added to.
        return [=, rest = target->Position()](float t) {
            target.Position(rest + ShakeAt(t, seconds, vibrato) * strength);
        };
    };
    return Start(target.AsOwner(), seconds, begin).AsWobble("position");
}

Tween Tween::ShakeRotation(const Widget& target, float degrees, float seconds, int vibrato) {
    const auto begin = [=] {
        return [=, rest = target->Rotation()](float t) {
            target.Rotation(rest + ShakeAt(t, seconds, vibrato).x * degrees);
        };
    };
    return Start(target.AsOwner(), seconds, begin).AsWobble("rotation");
}

// A wobble that began in the middle of another would take that one's swing for the resting value, and leave it there.
Tween Tween::AsWobble(std::string_view kind) const {
    return Change([kind](TweenState& tween) {
        // The wobbles shape their own motion, so the default OutQuad would only rush their first
        // part.
        tween.ease = Ease::Linear;
        tween.wobble = kind;
        // Wraps `begin` so that other wobbles are finished when this one starts, after its delay,
        // and before the resting value is read. The reference stays good because the state itself
        // holds this function.
        tween.begin = [&tween, begin = std::move(tween.begin)] {
            for (const auto& other : Tweens(AllTweens())) {
                // This tween's own `show` is still empty here, so it does not finish itself, and
                // neither does it touch wobbles that have yet to start.
                if (other->show && other->wobble == tween.wobble && other->target == tween.target) other->Finish();
            }
            return begin();
        };
    });
}

// The setters go through here. The lock keeps the state alive while `change` runs; an ended tween
// is left as it is.
Tween Tween::Change(const std::function<void(TweenState&)>& change) const {
    const Tween self = *this;
    if (const auto state = _state.lock(); state && state->IsRunning()) change(*state);
    return self;
}

Tween Tween::Eased(Ease ease, float overshoot) const {
    return Change([&](TweenState& tween) {
        tween.ease = ease;
        tween.overshoot = overshoot;
    });
}

Tween Tween::Delay(float seconds) const {
    return Change([&](TweenState& tween) { tween.delay = seconds; });
}

// A killed predecessor counts as ended too, so this tween then starts all the same.
Tween Tween::After(const Tween& other) const {
    return Change([&](TweenState& tween) { tween.predecessor = other; });
}

Tween Tween::Loop(int count) const {
    return Change([&](TweenState& tween) { tween.passes = count; });
}

// Counts single passes: Yoyo(2) goes there and back once.
Tween Tween::Yoyo(int count) const {
    return Loop(count).Change([](TweenState& tween) { tween.yoyo = true; });
}

Tween Tween::Unscaled() const {
    return Change([](TweenState& tween) { tween.unscaled = true; });
}

Tween Tween::OwnedBy(Owner owner) const {
    return Change([&](TweenState& tween) { tween.owner = owner; });
}

Tween Tween::OnComplete(Owner owner, Action action) const {
    return Change([&](TweenState& tween) {
        tween.completionOwner = owner;
        tween.completion = std::move(action);
    });
}

Tween::operator bool() const {
    const auto state = _state.lock();
    return state && state->IsRunning();
}

Wait Tween::Ended() const {
    // The copied handle is weak, so waiting does not keep the tween alive, and a kill ends the
    // wait as well.
    return Until([tween = *this] { return !tween; });
}

void Tween::Kill() const {
    // Only marks the tween; the next AdvanceAll takes it off the list.
    Change([](TweenState& tween) { tween.killed = true; });
}

void Tween::Complete() const {
    Change([](TweenState& tween) { tween.Finish(); });
}

void Tween::KillOwnedBy(const Owner& owner) {
    // Needs no copy of the list, as it sets flags and runs no callbacks.
    for (const auto& tween : AllTweens()) tween->killed |= tween->owner == owner;
}

void Tween::KillOn(const Widget& target) {
    for (const auto& tween : AllTweens()) tween->killed |= tween->target == target.AsOwner();
}

void Tween::CompleteOn(const Widget& target) {
    const Owner node = target.AsOwner();
    // Tweens that a completion starts on the same target are not in the copy, so they are left
    // running.
    for (const auto& tween : Tweens(AllTweens())) {
        if (tween->target == node) tween->Finish();
    }
}

Routine Animate(float seconds, std::function<void(float)> step, TimeBase time) {
    // Without length the loop below is skipped, so this is the only step.
    if (seconds <= 0) step(1);
    for (float elapsed = 0; elapsed < seconds;) {
        elapsed += time == TimeBase::Game ? Time::Delta() : Time::UnscaledDelta();
        // With 0.1 seconds and frames of 0.04 the steps are 0.4, 0.8 and 1, and the routine ends a
        // frame after the last.
        step(Clamp01(elapsed / seconds));
        co_await NextFrame();
    }
}

}  // namespace qv
