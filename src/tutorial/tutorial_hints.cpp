#include "tutorial/tutorial_hints.h"

#include "base/collections.h"
#include "base/time.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/button.h"
#include "platform/prefs.h"
#include "tutorial/onboarding_support.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

struct SceneHint {
    std::string_view scene;
    const char* text;
};

constexpr SceneHint kHints[] = {
    {"QV_GameModes_Pro", "Campaign continues your story - SUMMON wins new heroes!"},
    {"Campaign", "Pick a chapter to view its stages"},
    {"StageSelect", "Clear stages in order to unlock the next!"},
    {"Summon", "Spend gems to summon new heroes!"},
    {"HeroCollection", "Tap a hero to view their stats"},
};

constexpr float kHintSeconds = 4;

// The map's own popups open where the toast stands.
bool IsScreenBusy() {
    return Onboarding::IsScreenBusy() ||
           OverlayRegistry::AnyOpen({OverlayKind::StageRewardPreview, OverlayKind::SweepDialog});
}

std::string ShownKey(std::string_view scene) { return fmt::format("{}{}", TutorialHints::SHOWN_PREFIX, scene); }

}  // namespace

QV_COMPONENT(TutorialHints);

void TutorialHints::ResetAll() {
    for (const SceneHint& hint : kHints) Prefs::DeleteKey(ShownKey(hint.scene));
    Prefs::DeleteKey(ShownKey("Battle"));
}

void TutorialHints::OnCreate() {
    if (!ClaimInstance()) return;
    // A hint that is still waiting or showing would be read on the wrong screen.
    Scenes::Loaded().Subscribe(this, [this](const Scene& scene) {
        StopAllRoutines();
        Toast::Withdraw(_toastId);
        StartRoutine(ShowHintFor(scene.name));
    });
    // A press changes the screen under the hint, or does what it asked: either way it has been read.
    Button::AnyClicked().Subscribe(this, [this](Button&) { Toast::Withdraw(_toastId); });
}

Routine TutorialHints::ShowHintFor(std::string sceneName) {
    co_await Seconds(1);
    const SceneHint* hint = FindBy(kHints, &SceneHint::scene, sceneName);
    if (!hint || Prefs::GetBool(ShownKey(sceneName)) || IsScreenBusy()) co_return;
    _toastId = Toast::ShowTracked(hint->text, kHintSeconds);
    Onboarding::SaveFlag(ShownKey(sceneName));
    // It gives way to whatever opens over the screen.
    const float ends = Time::UnscaledNow() + kHintSeconds;
    co_await Until([ends] { return IsScreenBusy() || Time::UnscaledNow() >= ends; });
    if (IsScreenBusy()) Toast::Withdraw(_toastId);
}

}  // namespace qv
