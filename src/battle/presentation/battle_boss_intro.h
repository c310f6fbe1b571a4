// A boss's entrance: the screen darkens, a banner with its name slams in, and everything shakes and flashes. It runs
// on real time. The template is "BattleBossIntroPrefab".
#pragma once

#include <string>

#include "engine/ui/widget.h"

namespace qv {

class BattleBossIntro : public Component {
public:
    // About a second longer than the hold. An empty name leaves the banner's text as it is.
    Routine PlayIntro(std::string bossName, float holdDuration);

    QV_RECORD(_warningRoot, _bannerTransform, _bossNameText, _flashOverlay, _vignetteOverlay, _flashColor,
              _vignetteColor)

private:
    void OnCreate() override;
    Routine ImpactBurst();
    void ShowWarning(float opacity);

    Widget _warningRoot;
    Widget _bannerTransform;
    Ref<Text> _bossNameText;
    Ref<Image> _flashOverlay;
    Ref<Image> _vignetteOverlay;
    Color _flashColor{1, 0.85f, 0.55f, 1};
    Color _vignetteColor{0, 0, 0, 0.55f};
};

}  // namespace qv
