// The gem summon's "DROP RATES" button and the modal behind it, which state the odds that the summon rolls.
#pragma once

#include "engine/scene/component.h"
#include "engine/ui/widget.h"

namespace qv::legacy {

class SummonDropRatesDisclosure : public Component {
public:
    // Adds the button above `sourceButton` and the hidden modal over `parent`, once.
    static void Attach(const Widget& parent, const Widget& sourceButton);
    void Show();
    void Hide();

private:
    void Build(const Widget& sourceButton);

    Widget _modal;
};

}  // namespace qv::legacy
