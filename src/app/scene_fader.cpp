/*
 * Covers scene changes with a black layer that fades in, stays up with a spinner during the load,
 * and fades out once the new scene is there. FadeAndLoadScene sets _isLoading, and OnSceneLoaded
 * or a failed load clears it. Scene loads that did not start here also end in a fade from black.
 */
#include "app/scene_fader.h"

#include "base/format.h"
#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "base/time.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "menu/main_menu_warmup_service.h"

namespace qv {
namespace {

constexpr float kSpinDegreesPerSecond = -220;

// White, fading from clear to solid once round its circumference.
Sprite MakeRing(int size, float thickness) {
    const float radius = (size - 1) / 2.0f;
    return Sprite::Generate(size, size, [=](int x, int y) {
        const Vec2 offset{x - radius, y - radius};
        const bool onRing = offset.Length() >= radius - thickness && offset.Length() <= radius;
        // The angle in degrees becomes the opacity: -180 gives 0, 0 gives 0.5 and 180 gives 1.
        // With size 64 and thickness 9 the ring covers distances from 22.5 to 31.5.
        return kWhite.WithAlpha(onRing ? Clamp01((offset.Angle() + 180) / 360) : 0);
    });
}

}  // namespace

void SceneFader::OnCreate() {
    if (!ClaimInstance()) return;
    const Widget root = Widget(this).Canvas(9999, 0).Group(0, false);
    _group = root;
    _spinner = root.Add("FadeImage").Stretch().Image(kBlack).CatchTaps().Add("LoadingSpinner");
    _spinner.Centered({90, 90}).Image(MakeRing(64, 9)).Hidden();
    Scenes::Loaded().Subscribe(this, &SceneFader::OnSceneLoaded);
}

void SceneFader::Update() {
    if (_spinner->IsActive()) _spinner.Rotation(_spinner->Rotation() + kSpinDegreesPerSecond * Time::UnscaledDelta());
}

void SceneFader::FadeAndLoadScene(const std::string& sceneName) {
    // A second request during a load is ignored, so the first scene asked for wins.
    if (_isLoading || IsBlank(sceneName)) return;
    _isLoading = true;
    _loadStartedAt = Time::Realtime();
    MainMenuWarmupService::PauseForSceneTransition();
    // A fade-in that is still running would set the same alpha each frame and fight the new fade.
    StopAllRoutines();
    StartRoutine(FadeAndLoad(sceneName));
}

// A screen that is being left takes no more taps; one that is fading in does.
Routine SceneFader::Fade(float from, float to) {
    _group->SetBlocksTaps(to > 0.5f);
    for (float time = 0; time < fadeDuration;) {
        time += Time::UnscaledDelta();
        _group->SetAlpha(Lerp(from, to, time / fadeDuration));
        co_await NextFrame();
    }
    // The last step rarely lands exactly on the duration, so the end value is set outright. This
    // also covers a duration of zero, where the loop never runs.
    _group->SetAlpha(to);
}

Routine SceneFader::FadeAndLoad(std::string sceneName) {
    co_await Fade(0, 1);
    if (Scenes::Load(sceneName)) {
        _spinner.Active(true);
        co_return;
    }
    Log::Error("[SceneFader] Could not load {}: there is no such scene", sceneName);
    // No scene will arrive to undo the transition, so it is undone here: requests are accepted
    // again, the paused warm-up resumes and the old scene is uncovered.
    _isLoading = false;
    MainMenuWarmupService::EnsureRunning();
    co_await Fade(1, 0);
}

void SceneFader::OnSceneLoaded() {
    _spinner.Hidden();
    // The flag is read and cleared in one step, so the time is logged only for loads that began in
    // FadeAndLoadScene.
    if (std::exchange(_isLoading, false)) {
        Log::Info("[SceneFader] Loaded {} in {}s", Scenes::ActiveName(), Fixed(Time::Realtime() - _loadStartedAt, 2));
    }
    StopAllRoutines();
    StartRoutine(Fade(1, 0));
}

}  // namespace qv
