// The back key (Escape on the desktop) goes first to the popup on top, which closes as its own close or cancel button
// would close it, and only then to the screen beneath.
//
//     BackKey::Join(_panel, [this] { OnCloseClicked(); });                   // while the panel exists and is shown
//     BackKey::Join(this, [this] { Hide(); }, [this] { return IsShown(); }); // while it also says it is open
//     BackKey::Hold(this, [this] { return _busy; });                         // and not while it waits for an answer
//     if (BackKey::ForScreen()) OnBack();                                      // in a screen's Update
//     BackKey::Press(cancelButton);                                            // or so
//
// A question that must be answered holds the key instead, so that nothing beneath it closes or leaves.
#pragma once

#include <functional>

#include "engine/ui/widget.h"

namespace qv {
namespace BackKey {

// The popup takes the key while its node exists, is shown, and `isOpen` (when given) answers true. Popups on higher
// canvases come first, then those drawn later on one. Joining again replaces the popup's entry.
void Join(Widget popup, Action close, std::function<bool()> isOpen = {});

// While the popup is on top and `holds` answers true, the key does nothing at all, even where the popup has joined.
void Hold(Widget popup, std::function<bool()> holds = {});

// The key went down in this frame, and nobody has used it yet.
bool Pending();
// Keeps the others from acting on the key in this frame too.
void Consume();
enum class Taken { No, Closed, Held };
// Closes the popup on top; the caller plays the click.
Taken CloseTopmost();
// True when the key went down in this frame and neither a popup nor anyone else has used it.
bool ForScreen();
// In a screen's Update: the key presses the screen's own back or cancel button, where a tap could reach it.
void Press(const Ref<Button>& button);

}  // namespace BackKey
}  // namespace qv
