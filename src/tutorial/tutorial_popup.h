// The tutorial overlay, which screens feed with sequences of steps and with what the player does.
#pragma once

#include <string_view>

namespace qv {

class TutorialPopup {
public:
    static bool IsShowingSequence(std::string_view idPrefix);
    static void NotifyAction(std::string_view actionName);
    static void Hide(std::string_view reason);
};

}  // namespace qv
