// One short message in a bubble near the top of the screen, in any scene. A new message replaces the one on screen.
// Messages are drawn literally, since many come from the server.
#pragma once

#include <string>

#include "engine/scene/component.h"

namespace qv {

// On a node whose whole rectangle a message keeps clear of, as it does of a text: a panel that floats over the screen,
// as a lesson's dialog, whose edge a message would otherwise cut across, or a figure drawn by a graphic of its own, as
// the hero on the collection's pedestal, whose head it would otherwise hide.
class ToastKeepOut : public Component {};

}  // namespace qv

namespace qv::Toast {

void Show(const std::string& message, float seconds = 2.5f);
// Answers the id of this presentation, 1 or more.
int ShowTracked(const std::string& message, float seconds = 2.5f);
// Takes the bubble away at once, unless a later message has it.
void Withdraw(int presentationId);
// The presentation still owns the bubble, and has been drawn visibly.
bool HasRenderedPresentation(int presentationId);
// A message is on screen, fading in or out included.
bool IsShowing();

}  // namespace qv::Toast
