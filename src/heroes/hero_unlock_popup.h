// The celebration of a new hero.
#pragma once

#include "engine/async/event.h"

namespace qv {

class Widget;
struct HeroData;

class HeroUnlockPopup {
public:
    static bool IsOpen();
    static void Show(const Widget& parent, const HeroData* hero, Action onFinished);
};

}  // namespace qv
