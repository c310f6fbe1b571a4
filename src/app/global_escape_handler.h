// Turns the back key into a move to the current scene's back target.
#pragma once

#include <functional>

#include "engine/scene/singleton.h"
#include "ui/common/back_key.h"

namespace qv {

class GlobalEscapeHandler : public Singleton<GlobalEscapeHandler> {
public:
    // The battle screen's own answer to the key, which never leaves a fight that still has its result to give: No
    // leaves it to the battle's back target, Held uses the key up without a click. It lasts as long as its owner.
    static void SetBattleBack(Owner owner, std::function<BackKey::Taken()> back);

private:
    void Update() override;
};

}  // namespace qv
