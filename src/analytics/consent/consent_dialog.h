// What the two consent questions have in common: their popup, their event and their closing toast.
#pragma once

#include <functional>
#include <string>

#include "analytics/analytics_tracker.h"
#include "base/time.h"

namespace qv {

class ConfirmPopup;

// One showing of a question.
struct ConsentDialog {
    std::string titleKey;
    std::string bodyKey;
    std::string allowKey;
    std::string enabledKey;
    std::string disabledKey;
    std::string eventName;
    EventBody versions;
    std::string context;
    float dimmerAlpha = 0.86f;
    Stopwatch sinceShown = {};

    // Only its two buttons answer it.
    Ref<ConfirmPopup> Show(const std::function<void(bool)>& onChoice, Action onDismissedWithoutChoice = {}) const;
    void TrackChoice(bool allowed) const;
    void ShowToast(bool allowed) const;

private:
    void Track(std::string_view action, int responseMs) const;
};

}  // namespace qv
