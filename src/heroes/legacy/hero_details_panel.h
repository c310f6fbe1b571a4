// An older, read-only summary of one hero (the template "HeroDetailsPanel"). It hides itself until it is shown.
#pragma once

#include "engine/scene_file/component_type.h"

namespace qv {

struct OwnedHero;

namespace legacy {

class HeroDetailsPanel : public Component {
public:
    void Show(const OwnedHero& hero);
    void Hide() { _panelRoot.Hidden(); }

    QV_RECORD(_panelRoot, _portraitImage, _rarityFrame, _elementIcon, _heroNameText, _classText, _traitColumn,
              _levelText, _rarityText, _hpStatText, _atkStatText, _defStatText, _spdStatText, _descriptionText)
    QV_ACTIONS(Hide)

private:
    void OnCreate() override { Hide(); }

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
