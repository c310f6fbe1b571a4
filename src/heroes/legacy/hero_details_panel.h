// An older, read-only summary of one hero (the template "HeroDetailsPanel"). It hides itself until it is shown.
#pragma once

#include "core/enums.h"
#include "engine/scene_file/component_type.h"

namespace qv {

struct OwnedHero;

namespace legacy {

class HeroDetailsPanel : public Component {
public:
    void Show(const OwnedHero& hero);
    void Hide() { _panelRoot.Hidden(); }

    // Uncommon reads in white.
    Color commonColor{0.70f, 0.70f, 0.70f, 1};
    Color rareColor{0.20f, 0.50f, 1, 1};
    Color epicColor{0.60f, 0.20f, 1, 1};
    Color legendaryColor{1, 0.75f, 0, 1};

    QV_RECORD(commonColor, rareColor, epicColor, legendaryColor, _panelRoot, _portraitImage, _rarityFrame, _elementIcon,
              _heroNameText, _classText, _traitColumn, _levelText, _rarityText, _hpStatText, _atkStatText, _defStatText,
              _spdStatText, _descriptionText)
    QV_ACTIONS(Hide)

private:
    void OnCreate() override { Hide(); }
    Color RarityColor(Rarity rarity) const;

    Widget _panelRoot;
    Widget _portraitImage;
    Widget _rarityFrame;
    Widget _elementIcon;
    Widget _heroNameText;
    Widget _classText;
    Widget _traitColumn;
    Widget _levelText;
    Widget _rarityText;
    Widget _hpStatText;
    Widget _atkStatText;
    Widget _defStatText;
    Widget _spdStatText;
    Widget _descriptionText;
};

}  // namespace legacy
}  // namespace qv
