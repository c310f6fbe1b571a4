/*
 * Pops the earned stars in one after another, on unscaled time, so that a slowed or paused game
 * does not hold them up. Play goes through Hide, which stops an earlier run before the stars are
 * hidden.
 */
#include "battle/scene/result/result_stars.h"

#include <algorithm>

#include "app/audio_manager.h"
#include "base/math.h"
#include "engine/particles/particle_emitter.h"
#include "engine/scene_file/component_type.h"
#include "engine/tween/tween.h"

namespace qv {
namespace {

constexpr float kPeakScale = 1.4f;
constexpr float kPeakAt = 0.6f;

// Grows from 0 to 1.4 and then settles at 1: progress 0.3 gives 0.7, 0.6 gives 1.4 and 0.8 gives
// 1.2.
float PopScale(float progress) {
    if (progress < kPeakAt) return kPeakScale * progress / kPeakAt;
    return Lerp(kPeakScale, 1, InverseLerp(kPeakAt, 1, progress));
}

}  // namespace

QV_COMPONENT(ResultStars);

void ResultStars::Hide() {
    _starAnimationRoutine.Stop();
    for (const Widget& star : _stars) star.Scale(1).Hidden();
    GetNode().SetActive(false);
}

void ResultStars::Play(int count) {
    Hide();
    GetNode().SetActive(true);
    // A count above the number of stars is cut to it; zero or less awards none.
    _starAnimationRoutine = StartRoutine(Award(std::min(count, static_cast<int>(_stars.size()))));
}

Routine ResultStars::Award(int count) {
    co_await RealSeconds(0.3f);
    for (int i = 0; i < count; ++i) {
        const Widget star = _stars[i].Active(true);
        co_await Animate(0.3f, [&star](float p) { star.Scale(PopScale(p)); }, TimeBase::Unscaled);
        AudioManager::PlayStarTick(_starSound, i);
        star.Parent()["Burst"].With<ParticleEmitter>().Play();
        co_await RealSeconds(0.18f);
    }
}

}  // namespace qv
