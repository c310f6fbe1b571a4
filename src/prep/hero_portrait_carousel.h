// Cycles an image through a list of pictures, with a small pop at every change and optionally a backdrop for each.
#pragma once

#include <vector>

#include "engine/ui/image.h"

namespace qv {

class HeroPortraitCarousel : public Component {
public:
    Ref<Image> targetImage;
    float swapInterval = 0.8f;
    Ref<Image> backdropImage;
    QV_RECORD(targetImage, swapInterval, backdropImage)

    // Restarts at the first picture. The backdrops count only when there is one for each.
    void SetPortraits(std::vector<Sprite> portraits, std::vector<Sprite> backdrops = {});

private:
    void Update() override;
    void ShowCurrent();
    Routine PopScale();

    std::vector<Sprite> _portraits;
    std::vector<Sprite> _backdrops;
    size_t _currentIndex = 0;
    float _timer = 0;
};

}  // namespace qv
