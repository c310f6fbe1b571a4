// The hero on its pedestal, lit in the colour of its rarity: the living figure, or its portrait when it has none.
#pragma once

#include <vector>

#include "engine/scene_file/component_type.h"

namespace qv {

struct HeroData;
class Rig;

class HeroStage : public Component {
public:
    // Does nothing for the hero that stands there already.
    void Present(const HeroData& hero);
    // For a level or a star gained.
    void Celebrate();

    QV_RECORD(_portraitImage, _figure, _lights, _sparks, _banner, _rarityText)

private:
    void KeepMessagesOffTheFigure(const Rig& rig);
    void KeepMessagesOffTheRunes();
    void PlacePortrait(const HeroData& hero);

    Widget _portraitImage;
    Widget _figure;
    std::vector<Widget> _lights;
    Widget _sparks;
    Widget _banner;
    Widget _rarityText;
    const HeroData* _hero = nullptr;
};

}  // namespace qv
