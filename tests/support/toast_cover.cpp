/*
 * Finds the toast's bubble in the scene and walks a popup's tree for the graphics that overlap it.
 * The bubble's rectangle is taken once, before the walk, and paths are listed parent before child.
 */
#include "support/toast_cover.h"

#include "engine/scene/scenes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/screen.h"
#include "ui/common/toast.h"

namespace qv::test {
namespace {

void Collect(const Node& node, const Rect& bubble, std::vector<std::string>& covered) {
    // Skips the children as well, since an inactive parent hides them.
    if (!node.IsActive()) return;
    const Graphic* graphic = node.GetComponent<Graphic>();
    const Rect rect = Canvas::VisibleRect(node);
    // Both sides must reach 80%: on a 1000 by 500 screen, 900 by 450 is a dimmer and 900 by 300 is
    // not.
    const bool dimmer = rect.width >= 0.8f * Screen::Width() && rect.height >= 0.8f * Screen::Height();
    if (graphic && graphic->IsEnabled() && graphic->Alpha() > 0.05f && !dimmer && rect.Overlaps(bubble)) {
        covered.push_back(node.Path());
    }
    for (const Node* child : node.ChildList()) Collect(*child, bubble, covered);
}

}  // namespace

Rect ToastBubbleRect() {
    const Node* bubble = Scenes::Find("Toast/ToastBubble");
    return bubble && Toast::IsShowing() ? bubble->WorldRect() : Rect{};
}

std::vector<std::string> WhatTheToastCovers(const Node& popup) {
    std::vector<std::string> covered;
    const Rect bubble = ToastBubbleRect();
    if (!bubble.IsEmpty()) Collect(popup, bubble, covered);
    return covered;
}

}  // namespace qv::test
