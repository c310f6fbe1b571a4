// The main menu's GEMS entry of the daily gem pass: a copy of the battle pass card, shown while a pass runs, with a
// badge on each day on which it paid until the player has looked.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

class GemPassMenuEntryVisibility : public Component {
public:
    // Registers once for every scene load; the main menu gets its entry.
    static void Hook();
    static void OnSceneLoaded();
    // Nothing when the menu has no battle pass card.
    static void TryAttachMenuEntry();

private:
    void Update() override;
    void EnsureBadge();

    float _next = 0;
    Widget _badge;
};

}  // namespace qv
