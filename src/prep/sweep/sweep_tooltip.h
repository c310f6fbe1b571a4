// The sweep dialog's one tooltip, and the trigger that shows it over an element: at once under a mouse, and after a
// short hold under a finger.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

struct SweepTip {
    std::string title;
    std::string body;
    std::string icon = {};
};

class SweepTooltip : public Component {
public:
    // Hidden, in front of everything that the surface holds so far.
    static SweepTooltip& BuildTooltip(const Widget& surface);

    void AttachTooltip(const Widget& element, SweepTip tip);
    void ShowTooltip(const SweepTip& tip, const Widget& element);
    void HideTooltip();

private:
    void OnDisable() override;
    void PlaceAbove(const Widget& element);
    Routine FadeTooltip(float alpha);

    RoutineHandle _fade;
};

class SweepTooltipTrigger : public Component, public PressHandler, public HoverHandler {
public:
    SweepTip tip;
    Ref<SweepTooltip> tooltip;
    float holdDelay = 0.35f;

    void ShowNow();
    void Cancel();

    void OnPointerDown(const PointerEvent&) override { RestartRoutine(_holdRoutine, Hold()); }
    void OnPointerUp(const PointerEvent&) override { Cancel(); }
    void OnPointerEnter(const PointerEvent&) override;
    void OnPointerExit(const PointerEvent&) override { Cancel(); }

private:
    void OnDisable() override { Cancel(); }
    Routine Hold();

    RoutineHandle _holdRoutine;
    bool _shown = false;
};

}  // namespace qv
