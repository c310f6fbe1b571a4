// Turns the back key into a move to the current scene's back target.
#pragma once

#include "engine/scene/singleton.h"

namespace qv {

class GlobalEscapeHandler : public Singleton<GlobalEscapeHandler> {
public:
    // The battle scene's way out of an arena match, which must end with a result: it gives up, or continues from the
    // result panel. It lasts as long as its owner.
    static void SetArenaExit(Owner owner, Action exit);

private:
    void Update() override;
};

}  // namespace qv
