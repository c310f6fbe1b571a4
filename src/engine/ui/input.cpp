/*
 * Collects input events as they are fed and handles them together at the frame's input point.
 * Pointer events go through one Pointer, which hit-tests the canvases, tracks the nodes hovered,
 * pressed, clicked and dragged, and sends each change to the handlers on those nodes. Keys and
 * text go to the focused input field. The flags for the current frame are cleared before the queue
 * is handled, so the queries answer for the latest batch.
 */
#include "engine/ui/input.h"

#include <vector>

#include "base/collections.h"
#include "base/log.h"
#include "engine/scene/application.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/pointer.h"

namespace qv {
namespace {

constexpr float kDragThresholdPixels = 10;

template <class Handler>
Handler* AsListening(Component* component) {
    // Asked again before each call, so that a component which an earlier handler disabled or
    // destroyed is passed over.
    return component->IsActiveAndEnabled() && !component->IsBeingDestroyed() ? dynamic_cast<Handler*>(component)
                                                                             : nullptr;
}

// The first node, from this one upwards, with a handler that accepts.
template <class Handler, class Accepts>
Node* FindHandler(Node* node, Accepts accepts) {
    for (; node; node = node->Parent()) {
        for (Component* component : node->Components()) {
            if (Handler* handler = AsListening<Handler>(component); handler && accepts(*handler)) return node;
        }
    }
    return nullptr;
}

template <class Handler>
Node* FindHandler(Node* node) {
    return FindHandler<Handler>(node, [](Handler&) { return true; });
}

// A handler may destroy anything: components stay in memory until the frame ends.
template <class Handler, class... Parameters, class... Arguments>
void Send(const Ref<Node>& node, void (Handler::*method)(Parameters...), const Arguments&... arguments) {
    if (!node) return;
    // A copy, because a handler may add or remove components while the loop runs.
    for (Component* component : std::vector(node->Components())) {
        if (Handler* handler = AsListening<Handler>(component)) RunGuarded([&] { (handler->*method)(arguments...); });
    }
}

class Pointer {
public:
    Vec2 Position() const { return _event.position; }
    bool IsDown() const { return _down; }

    // Press, Release and Wheel come through here first, so that hovering is up to date before they
    // look for a handler. After a press at (0, 0), a move to (6, 0) is too short to drag; one on
    // to (6, 8) is 10 away, begins the drag and sends OnDrag with a delta of (0, 8). Until a drag
    // begins, nothing is dragged and that send does nothing.
    void Move(Vec2 position) {
        _event.delta = position - _event.position;
        _event.position = position;
        Hover(Canvas::HitTest(position));
        if (!_down || _event.delta == Vec2{}) return;
        if (_dragSource && Distance(position, _event.pressPosition) >= kDragThresholdPixels) BeginDrag();
        Send(_dragged, &DragHandler::OnDrag, _event);
    }

    void Press(Vec2 position) {
        // A second press without a release ends the first one where the pointer last was, so that
        // its handlers still get their closing calls.
        if (_down) Release(_event.position);
        Move(position);
        Node* hit = Hovered();
        _down = true;
        _event.pressPosition = position;
        _pressed = FindHandler<PressHandler>(hit);
        _clicked = FindHandler<ClickHandler>(hit);
        _dragSource = FindHandler<DragHandler>(hit);
        // Pressing anywhere but on the focused field, empty space included, takes the focus away
        // before the press is sent.
        if (InputField* field = InputField::Focused(); field && _pressed != &field->GetNode()) field->Unfocus();
        Send(_dragSource, &DragHandler::OnPotentialDrag);
        Send(_pressed, &PressHandler::OnPointerDown, _event);
    }

    void Release(Vec2 position) {
        Move(position);
        _down = false;
        _dragSource = nullptr;
        // Each node is taken out of its member before its handlers are called, so they find that
        // part of the press already over.
        const Ref<Node> clicked = std::exchange(_clicked, nullptr);
        // Worked out before OnPointerUp, whose handlers may change what lies under the pointer.
        // When both sides are null they match too, but sending to no node does nothing.
        const bool stillOnIt = clicked == FindHandler<ClickHandler>(Hovered());
        Send(std::exchange(_pressed, nullptr), &PressHandler::OnPointerUp, _event);
        if (stillOnIt) Send(clicked, &ClickHandler::OnPointerClick, _event);
        Send(std::exchange(_dragged, nullptr), &DragHandler::OnEndDrag, _event);
    }

    void Wheel(Vec2 position, Vec2 notches) {
        Move(position);
        // An event of its own carries the notches, which leaves the press position of a press
        // under way untouched.
        Send(FindHandler<WheelHandler>(Hovered()), &WheelHandler::OnWheel, PointerEvent{position, position, notches});
    }

private:
    Node* Hovered() const { return _hovered.empty() ? nullptr : _hovered.front().Get(); }

    // Compares the hit node and its ancestors with those of the last move. Going from one button
    // to another in the same panel sends an exit to the first and an enter to the second, and
    // nothing to the panel. With no hit the chain is empty and all that were hovered get their
    // exit.
    void Hover(Node* hit) {
        std::vector<Ref<Node>> chain;
        for (; hit; hit = hit->Parent()) chain.emplace_back(hit);
        const std::vector<Ref<Node>> before = std::exchange(_hovered, chain);
        for (const Ref<Node>& node : before) {
            if (!Contains(chain, node)) Send(node, &HoverHandler::OnPointerExit, _event);
        }
        for (const Ref<Node>& node : chain) {
            if (!Contains(before, node)) Send(node, &HoverHandler::OnPointerEnter, _event);
        }
    }

    void BeginDrag() {
        // Emptied here, so that one press begins at most one drag.
        Node* source = std::exchange(_dragSource, nullptr).Get();
        const Vec2 direction = _event.position - _event.pressPosition;
        // The search starts at the node found on pressing and goes up until a handler wants this
        // direction, so an inner one can leave a drag to one round it. If none does, the first
        // node gets it after all.
        Node* wanting = FindHandler<DragHandler>(source, [&](auto& handler) { return handler.WantsDrag(direction); });
        _dragged = wanting ? wanting : source;
        // A drag cancels the click and ends the press early, except on a node that is itself the
        // one dragged: that one may still be clicked on release.
        if (_clicked != _dragged) _clicked = nullptr;
        if (_pressed != _dragged) Send(std::exchange(_pressed, nullptr), &PressHandler::OnPointerUp, _event);
        Send(_dragged, &DragHandler::OnBeginDrag, _event);
    }

    PointerEvent _event;
    bool _down = false;
    std::vector<Ref<Node>> _hovered;  // innermost first
    Ref<Node> _pressed;
    Ref<Node> _clicked;
    Ref<Node> _dragSource;  // until the pointer has moved far enough
    Ref<Node> _dragged;
};

struct ThisFrame {
    bool wentDown = false;
    bool wentUp = false;
    bool back = false;
    bool anyKey = false;
};

struct State {
    std::vector<InputEvent> queue;
    Pointer pointer;
    ThisFrame frame;
};

State& TheInput() {
    // Never destroyed, so that it can still be used while other statics are torn down at exit.
    static State& state = *new State;
    return state;
}

void HandleKeyboard(const InputEvent& event) {
    ThisFrame& frame = TheInput().frame;
    frame.anyKey = true;
    frame.back |= event.key == Key::Back;
    InputField* field = InputField::Focused();
    if (!field) return;
    // A paste brings its text in the event, so it is typed like any other text.
    if (event.kind == InputEvent::Kind::Text || event.key == Key::Paste) return field->Type(event.text);
    field->PressKey(event.key);
}

void HandleQueuedEvents() {
    auto& [queue, pointer, frame] = TheInput();
    frame = {};
    // The queue is emptied first: an event fed by a handler waits for the next frame and does not
    // disturb this loop.
    for (const InputEvent& event : std::exchange(queue, {})) {
        using Kind = InputEvent::Kind;
        // Gathered over the whole batch: a press and release within one frame set both flags,
        // though the pointer is up again by the end.
        frame.wentDown |= event.kind == Kind::PointerDown;
        frame.wentUp |= event.kind == Kind::PointerUp;
        switch (event.kind) {
            case Kind::PointerMove: pointer.Move(event.position); break;
            case Kind::PointerDown: pointer.Press(event.position); break;
            case Kind::PointerUp: pointer.Release(event.position); break;
            case Kind::Wheel: pointer.Wheel(event.position, event.wheel); break;
            case Kind::Key:
            case Kind::Text: HandleKeyboard(event); break;
        }
    }
}

[[maybe_unused]] const int kHook = Application::At(FramePoint::Input).Subscribe(kForever, &HandleQueuedEvents);

}  // namespace

void Input::Feed(InputEvent event) {
    std::vector<InputEvent>& queue = TheInput().queue;
    const auto isMove = [](const InputEvent& e) { return e.kind == InputEvent::Kind::PointerMove; };
    // A mouse reports far more often than frames come, and every move costs a hit test.
    if (isMove(event) && !queue.empty() && isMove(queue.back())) queue.pop_back();
    queue.push_back(std::move(event));
}

bool Input::WantsText() { return InputField::Focused() != nullptr; }
Vec2 Input::PointerPosition() { return TheInput().pointer.Position(); }
bool Input::IsPointerDown() { return TheInput().pointer.IsDown(); }
bool Input::PointerWentDown() { return TheInput().frame.wentDown; }
bool Input::PointerWentUp() { return TheInput().frame.wentUp; }
bool Input::BackPressed() { return TheInput().frame.back; }
bool Input::AnyKeyPressed() { return TheInput().frame.anyKey; }

}  // namespace qv
