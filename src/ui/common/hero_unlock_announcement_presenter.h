// Sits on a screen's root and shows the queued hero unlocks there, one at a time, as soon as the screen is free.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

class HeroUnlockAnnouncementPresenter : public Component {
public:
    static Ref<HeroUnlockAnnouncementPresenter> Ensure(const Widget& parent);
    void RequestPresentation();

private:
    void OnEnable() override;
    void OnFirstFrame() override { RequestPresentation(); }
    void OnDisable() override;
    Routine Present();

    RoutineHandle _routine;
};

}  // namespace qv
