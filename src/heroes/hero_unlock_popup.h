// The celebration of a new hero, the grander the rarer it is. Only one is open at a time.
#pragma once

#include "engine/scene/component.h"

namespace qv {

class Widget;
struct HeroData;

class HeroUnlockPopup : public Component {
public:
    static bool IsOpen();
    // `onFinished` is called when the player closes it: not when it goes with its scene, nor when another is open.
    static void Show(const Widget& parent, const HeroData* hero, Action onFinished);

    void Close() { Finish(false); }
    void OpenHeroes() { Finish(true); }

private:
    void Build(const HeroData& hero);
    void Finish(bool openHeroes);

    Action _onFinished;
    bool _finishing = false;
};

}  // namespace qv
