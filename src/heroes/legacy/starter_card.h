// One candidate on the starter screen (the template "StarterCard").
#pragma once

#include "engine/scene_file/component_type.h"

namespace qv {

struct HeroData;

namespace legacy {

class StarterCard : public Component {
public:
    // Call this before Hero() is used. The hero is kept by address and must outlive the card.
    void Setup(const HeroData& hero, Action onPicked);
    const HeroData* Hero() const { return _hero; }
    // Changes only the overlay; the owner must clear the other cards itself.
    void SetSelected(bool selected) { _selectedOverlay.Active(selected); }

    QV_RECORD(_portrait, _rarityFrame, _nameText, _classText, _elementText, _selectedOverlay)

private:
    Widget _portrait;
    Widget _rarityFrame;
    Widget _nameText;
    Widget _classText;
    Widget _elementText;
    Widget _selectedOverlay;
    // Not owned, and null until Setup has run.
    const HeroData* _hero = nullptr;
};

}  // namespace legacy
}  // namespace qv
