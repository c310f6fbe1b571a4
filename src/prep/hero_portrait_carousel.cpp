/*
 * Shows the first portrait as soon as a list is set; after that Update() gathers unscaled time
 * and, at each swapInterval, moves on, shows the next picture and starts the pop anew. One index
 * serves both lists, so the backdrops are either as many as the portraits or none.
 */
#include "prep/hero_portrait_carousel.h"

#include "engine/ui/ui.h"

namespace qv {

QV_COMPONENT(HeroPortraitCarousel);

void HeroPortraitCarousel::SetPortraits(std::vector<Sprite> portraits, std::vector<Sprite> backdrops) {
    _portraits = std::move(portraits);
    _backdrops = std::move(backdrops);
    // ShowCurrent() reads the backdrops at the portrait's index without a range check, so a list
    // of another length is dropped whole.
    if (_backdrops.size() != _portraits.size()) _backdrops.clear();
    _currentIndex = 0;
    _timer = 0;
    if (!_portraits.empty()) ShowCurrent();
}

void HeroPortraitCarousel::Update() {
    if (_portraits.size() < 2 || !targetImage) return;
    _timer += Time::UnscaledDelta();
    if (_timer < swapInterval) return;
    _timer = 0;
    // Wraps around: three pictures go 0, 1, 2, 0.
    _currentIndex = (_currentIndex + 1) % _portraits.size();
    ShowCurrent();
    // With a swapInterval under 0.15 s the last pop would still be running, and two routines would
    // set the scale at once.
    StopAllRoutines();
    StartRoutine(PopScale());
}

void HeroPortraitCarousel::ShowCurrent() {
    if (targetImage) {
        targetImage->SetSprite(_portraits[_currentIndex]);
        targetImage->SetPreserveAspect(true);
    }
    // A portrait whose own backdrop is empty leaves the previous one on screen.
    if (backdropImage && !_backdrops.empty() && _backdrops[_currentIndex]) {
        backdropImage->SetSprite(_backdrops[_currentIndex]);
    }
}

Routine HeroPortraitCarousel::PopScale() {
    co_await Animate(0.15f, [this](float p) { Widget(targetImage).Scale(Lerp(0.85f, 1, p)); }, TimeBase::Unscaled);
}

}  // namespace qv
