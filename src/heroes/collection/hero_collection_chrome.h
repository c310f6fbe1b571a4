// The collection scene's back and home buttons, and the hiding of its own bar behind a full-screen panel.
#pragma once

#include <string>
#include <vector>

#include "engine/scene_file/component_type.h"

namespace qv {

// Sits on the scene's canvas.
class HeroCollectionBackHelper : public Component {
public:
    // Closes the topmost layer; the hero's page is the screen itself, so from there it leaves.
    void GoBack();
    void GoHome();
    QV_ACTIONS(GoBack, GoHome)

private:
    // The back key goes the way of the back button, back to a lost stage too.
    void Update() override;
    bool ForceCloseAnyOpenPanel();
};

// Sits on the scene's canvas; the names are those of its children.
class HeroCollectionChromeAutoHide : public Component {
public:
    std::vector<std::string> chromeNames{"TopBar", "ScrollView", "CardsContainer"};
    std::vector<std::string> overlayNames{"HeroDetailPanel", "HeroEquipmentPanel"};
    QV_RECORD(chromeNames, overlayNames)

private:
    void LateUpdate() override;

    bool _chromeHidden = false;
};

}  // namespace qv
