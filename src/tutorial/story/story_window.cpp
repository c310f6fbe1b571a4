/*
 * Builds the widget tree from the root down and returns handles to the root, the window and the
 * list, which the caller then fills. Destroying the root is the one way in which the tree closes
 * itself.
 */
#include "tutorial/story/story_window.h"

#include "engine/ui/ui.h"
#include "ui/common/back_key.h"
#include "ui/common/popup_frame.h"

namespace qv {

StoryWindow StoryWindow::Open(std::string name, int sortingOrder, float width, float headerHeight) {
    const Widget root = Widget::Overlay(std::move(name), sortingOrder).Canvas(sortingOrder, Canvas::kExpand);
    root->KeepAcrossScenes();
    // The dim, the close button and the back key share this closure. It holds its own copy of the
    // root handle, since it runs after Open has returned.
    const auto close = [root] { root.Destroy(); };
    root.Add("Dim").Stretch().Image(kBlack.WithAlpha(0.8f)).TapArea(root.AsOwner(), close);
    const Widget window = PopupFrame::Dress(root.Add("Window").Centered({width, 1000}));
    PopupFrame::CloseButton(window, close);
    BackKey::Join(root, close);
    const Widget list = window.Add("Scroll")
                            .Stretch({44, headerHeight, 44, 44})
                            .ScrollContent()
                            .Column({.spacing = 10,
                                     .align = Align::Top,
                                     .padding = 8,
                                     .controlWidth = true,
                                     .controlHeight = true,
                                     .expandWidth = true})
                            .FitHeight();
    return {root, window, list};
}

}  // namespace qv
