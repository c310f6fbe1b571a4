#include "ui/common/back_key.h"

#include <climits>
#include <vector>

#include "app/audio_manager.h"
#include "base/log.h"
#include "base/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input.h"

namespace qv {
namespace {

struct Entry {
    Widget popup;
    Action close;
    std::function<bool()> isOpen;

    bool Holds() const { return !close; }
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

int64_t& TakenInFrame() {
    static int64_t frame = -1;
    return frame;
}

// Out of the tree counts as gone, though the node lives until the frame ends.
bool IsShown(const Node& node) {
    for (const Node* at = &node; at; at = at->Parent()) {
        if (at->IsBeingDestroyed()) return false;
    }
    return node.IsActiveInHierarchy();
}

// Where a node is drawn: its canvas's order, then its place in the tree, so that later siblings and younger roots
// come out on top.
struct Depth {
    int order = INT_MIN;
    std::vector<int> path;

    auto operator<=>(const Depth&) const = default;
};

Depth DepthOf(const Node& node) {
    Depth depth;
    if (const Canvas* canvas = node.GetComponentInParent<Canvas>()) depth.order = canvas->SortingOrder();
    for (const Node* at = &node; at; at = at->Parent()) depth.path.insert(depth.path.begin(), at->SiblingIndex());
    return depth;
}

const Entry* Topmost() {
    std::erase_if(Entries(), [](const Entry& entry) { return !entry.popup; });
    const Entry* top = nullptr;
    Depth topDepth;
    for (const Entry& entry : Entries()) {
        if (!IsShown(*entry.popup) || (entry.isOpen && !entry.isOpen())) continue;
        Depth depth = DepthOf(*entry.popup);
        // A popup that holds the key while it is busy does so over its own close.
        if (top && (depth < topDepth || (depth == topDepth && top->Holds() && !entry.Holds()))) continue;
        top = &entry;
        topDepth = std::move(depth);
    }
    return top;
}

void Enter(Entry added) {
    std::erase_if(Entries(), [&](const Entry& entry) {
        return !entry.popup || (entry.popup == added.popup && entry.Holds() == added.Holds());
    });
    Entries().push_back(std::move(added));
}

}  // namespace

void BackKey::Join(Widget popup, Action close, std::function<bool()> isOpen) {
    Enter({std::move(popup), std::move(close), std::move(isOpen)});
}

void BackKey::Hold(Widget popup, std::function<bool()> holds) { Enter({std::move(popup), {}, std::move(holds)}); }

bool BackKey::Pending() { return Input::BackPressed() && TakenInFrame() != Time::FrameCount(); }

void BackKey::Consume() { TakenInFrame() = Time::FrameCount(); }

BackKey::Taken BackKey::CloseTopmost() {
    const Entry* top = Topmost();
    if (!top) return Taken::No;
    if (!top->close) return Taken::Held;
    // The popup may open another as it closes, which joins: so through a copy.
    const Action close = top->close;
    RunOrWarn("[BackKey] A popup's close threw: ", close);
    return Taken::Closed;
}

bool BackKey::ForScreen() {
    if (!Pending()) return false;
    Consume();
    const Taken taken = CloseTopmost();
    if (taken == Taken::Closed) AudioManager::PlayButtonClick();
    return taken == Taken::No;
}

// Not through a guide's spotlight, or a popup that this code does not know.
void BackKey::Press(const Ref<Button>& button) {
    if (!ForScreen() || !button || !button->IsUsable()) return;
    const Node* hit = Canvas::HitTest(button->GetNode().WorldRect().Center());
    if (!hit || !hit->IsWithin(button->GetNode())) return;
    Button::AnyClicked().Raise(*button);
    button->Click();
}

}  // namespace qv
