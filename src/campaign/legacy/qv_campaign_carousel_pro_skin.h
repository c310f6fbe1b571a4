// Gives the chapter cards below it their art by position, and the first of them a gold glow.
#pragma once

#include "engine/scene/component.h"

namespace qv::legacy {

class QVCampaignCarouselProSkin : public Component {
public:
    void ApplyToAllCards();

private:
    void OnEnable() override;
    Routine ApplyOnceLaidOut();
};

}  // namespace qv::legacy
