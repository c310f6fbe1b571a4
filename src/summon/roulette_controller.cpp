// The Orrery's one live instance: where it may open, opening and closing, the shutdown when its scene goes, and the
// once-a-second watch over the week's rotation.
#include "summon/roulette_controller.h"

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "summon/rules/roulette_progress.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/overlay_registry.h"

namespace qv {
namespace {

// The handle to the registered screen, built on first use. It can be empty, so callers test what
// Get returns.
Ref<RouletteController>& Registered() {
    static Ref<RouletteController> instance;
    return instance;
}

bool IsBootScene(const std::string& scene) { return scene == "Boot" || scene == "PreBoot"; }
bool IsRouletteHostScene(const std::string& scene) {
    return scene == SceneLoader::SCENE_MAINMENU || scene == "GameModes" || scene == SceneLoader::SCENE_GAMEMODES;
}

// The Orrery's own lessons point at its buttons, and must not stay over the screen that it leaves.
void HideOwnGuides() {
    TutorialPopup::HideIfSequenceStartsWith("roulette_return", "handoff");
    TutorialPopup::HideIfSequenceStartsWith("roulette_free_spin", "handoff");
}

}  // namespace

// A screen that is shutting down counts as absent, so that no caller reopens it while its node is
// being destroyed.
RouletteController* RouletteController::Current() {
    RouletteController* instance = Registered().Get();
    return instance && !instance->_shuttingDown ? instance : nullptr;
}

void RouletteController::OpenRoulette() {
    const std::string& scene = Scenes::ActiveName();
    if (IsBootScene(scene)) {
        Log::Warning("[Roulette] Ignored an open request while Boot owns the screen.");
        return;
    }
    if (!IsRouletteHostScene(scene)) {
        Log::Warning("[Roulette] Ignored an open request outside an approved host scene.");
        return;
    }
    // A screen that no longer belongs to this scene is shut down first. Current is then null, and
    // the next step builds a fresh one.
    if (RouletteController* old = Current(); old && !old->OwnsCurrentPresentation()) old->Shutdown();
    if (!Current()) {
        RouletteController& screen = Node::Create("[RouletteController]").AddComponent<RouletteController>();
        Registered() = &screen;
        // It covers the whole screen: what opens by itself waits until it is closed.
        OverlayRegistry::Join(&screen, OverlayKind::Roulette, &RouletteController::IsOpen);
    }
    Current()->Open();
}

// A closed screen stays registered with its root hidden, so the root's visibility decides, not the
// instance's existence.
bool RouletteController::IsOpen() {
    const RouletteController* instance = Current();
    return instance && instance->_root && instance->_root->IsActiveInHierarchy();
}

void RouletteController::ShutdownForSceneTransition() {
    // Searches the scenes instead of using the registered handle, so that hidden and unregistered
    // screens go too.
    for (RouletteController* screen : Scenes::FindComponents<RouletteController>(Inactive::Include)) screen->Shutdown();
}

bool RouletteController::OwnsCurrentPresentation() const {
    if (_shuttingDown || Registered().Get() != this) return false;
    return IsRouletteHostScene(Scenes::ActiveName()) && !GetNode().IsKeptAcrossScenes();
}

void RouletteController::Open() {
    AudioManager::PrepareRouletteAudio();
    TutorialPopup::NotifyAction("roulette_opened");
    TutorialPopup::HideIfSequenceStartsWith("roulette_mode_pointer", "handoff");
    // The overlay is built once. Later openings show it again with the wheel back at 0 and its
    // contents refreshed.
    if (_root) {
        _root.Active(true);
        SetWheelAngle(0);
        RefreshDynamic();
    } else {
        BuildGloamOrreryOverlay();
    }
    MaybeShowFreeSpinPointer();
    ShowRecoveredPulls();
}

void RouletteController::Close() {
    // A turning wheel or an unanswered request keeps the screen open.
    if (_spinning || _requestInFlight) return;
    HideOwnGuides();
    if (_root) _root.Active(false);
    AudioManager::StopRouletteAudio();
}

// The flag goes up first, so Current gives null during the rest. Only the registered screen stops
// the audio and clears the handle; an older one must not silence or unregister its successor.
void RouletteController::Shutdown() {
    _shuttingDown = true;
    const bool registered = Registered().Get() == this;
    if (registered) AudioManager::StopRouletteAudio();
    if (_root) _root.Active(false);
    if (registered) Registered() = {};
    GetNode().Destroy();
}

// Covers a node destroyed without Shutdown. After Shutdown the handle no longer points here, so
// this returns early.
void RouletteController::OnDestroy() {
    _shuttingDown = true;
    if (Registered().Get() != this) return;
    AudioManager::StopRouletteAudio();
    Registered() = {};
}

void RouletteController::MaybeShowFreeSpinPointer() {
    const auto profile = GameServices::Player();
    if (!profile || !RouletteManager::HasFreeSpin(*profile)) return;
    // The free spin is presented at the single stake, so another selection is reset before the
    // pointer appears.
    if (_stake != RouletteManager::Stake::X1) {
        _stake = RouletteManager::Stake::X1;
        RefreshDynamic();
    }
    // The handles keep a reopened screen from starting a second copy of a routine that is still
    // held.
    if (!_freeSpinGlowPulseCo) _freeSpinGlowPulseCo = StartRoutine(FreeSpinGlowPulse());
    if (!_freeSpinPointerCo) _freeSpinPointerCo = StartRoutine(FreeSpinPointerRoutine());
}

void RouletteController::GoHome() {
    // Only a turning wheel blocks leaving; unlike Close, a waiting request does not.
    if (_spinning) return;
    HideOwnGuides();
    if (_root) _root.Active(false);
    SceneLoader::GoToMainMenu();
}

void RouletteController::TickOrreryRotation() {
    // Called each frame, but works at most once a second. Unscaled time keeps it going when game
    // time is slowed or paused.
    if (Time::UnscaledNow() < _nextOrreryRotationTickRealtime) return;
    _nextOrreryRotationTickRealtime = Time::UnscaledNow() + 1.0f;
    // Refreshed ahead of the checks below, so the card stays current even while the wheel must not
    // change.
    RefreshOrreryWeeklyRosterCard();
    // The heroes must not be swapped under a spin, an open result or a request that still awaits
    // settlement.
    if (_spinning || _requestInFlight || (_resultPanel && _resultPanel->IsActive()) ||
        !_pendingRouletteRequestId.empty())
        return;
    const auto profile = GameServices::Player();
    const RouletteManager::RotationMetadata active =
        profile ? RouletteManager::GetActiveRotation(*profile) : RouletteManager::GetFallbackRotation(Clock::UtcNow());
    if (_hasPresentedRotation && _presentedRotation.rotationId == active.rotationId &&
        _presentedRotation.rotationWeekId == active.rotationWeekId) {
        // The same week only gains trust: a trusted copy replaces an untrusted one, never the
        // reverse, and the wheel is left alone.
        if (active.serverTrusted && !_presentedRotation.serverTrusted) _presentedRotation = active;
        RefreshOrreryWeeklyRosterCard();
    } else {
        const RouletteManager::Roster roster = RouletteManager::GetWheelHeroes(active);
        // If the roster does not fill the wheel or cannot be placed, the old rotation stays
        // recorded as presented, so the next tick tries again.
        if (static_cast<int>(roster.size()) != SEGMENTS || !RefreshWheelRosterInPlace(roster)) return;
        _presentedRotation = active;
        _hasPresentedRotation = true;
        RefreshOrreryWeeklyRosterCard();
        RefreshDynamic();
    }
    RequestTrustedRotationOnce(active);
}

}  // namespace qv
