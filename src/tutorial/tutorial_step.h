// One step of a guide sequence. Name the fields in this order:
//     {.message = "Tap PLAY!", .highlight = play, .advanceOnAction = "play_tap", .requiredButton = play}
#pragma once

#include <string>
#include <vector>

#include "engine/ui/widget.h"

namespace qv {

struct TutorialStep {
    std::string message = {};
    Widget highlight = {};      // gets the ring and the hand
    float highlightSize = 220;  // of the ring, for a target with no size of its own
    bool subtleHighlight = false;
    bool emphasizedHighlight = false;
    std::string advanceOnAction = {};      // while a target is left, taps only nudge
    std::string alsoAdvanceOnAction = {};  // taps still advance
    Ref<Button> requiredButton = {};       // stays pressable through the dim and the dialog
    bool tapAnywhereToAdvance = false;
    float timeoutSeconds = 0;  // of focused, unpaused time
    bool advanceOnTimeout = false;
    // Only the time that the step is in sight counts: not while it gives way under a question or to a panel over its
    // control.
    bool timeoutCountsInSightOnly = false;
    Action timeoutRecovery = {};
    Vec2 targetOffsetCanvas = {};
    Vec2 handOffsetCanvas = {};
    float dialogScale = 1;
    Vec2 dialogOffsetCanvas = {};
    // The dialog takes the nearest place clear of the target and these; where there is none, the last give way first.
    std::vector<Widget> keepInView = {};
    std::string actionHint = {};  // a prompt at the top of the screen
    Sprite fullImage = {};        // shown instead of the dialog
    float dimAmount = 0;
    std::vector<Widget> spotlightTargets = {};
    Vec2 imageSize = {};
    Vec2 imageOffset = {};
    std::string overlayText = {};
    Rect overlayRect = {};  // fractions of the picture, from its top-left corner
    Align overlayAlignment = Align::Center;
    float overlayFontSizeMax = 46;
};

}  // namespace qv
