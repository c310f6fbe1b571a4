/*
 * Starts the game by running a fixed list of start-up hooks in order and then asking for the boot
 * scene. The hooks come first because some of them subscribe to events, as SaveNotices::Install
 * does to Scenes::Loaded, and a listener added after a load could miss it.
 */
#include "app/game.h"

#include "analytics/analytics.h"
#include "app/app_performance_config.h"
#include "app/audio_manager.h"
#include "app/boot/boot_watchdog.h"
#include "app/save_notices.h"
#include "app/scene_loader.h"
#include "base/log.h"
#include "engine/scene/scenes.h"
#include "guild/ui/chat_controller.h"
#include "guild/ui/legacy/community_feedback_prompt.h"
#include "menu/energy_notification_manager.h"
#include "shop/gem_pass_menu_entry.h"
#include "tutorial/tutorial_director.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/hero_unlock_announcement.h"
#include "ui/common/ui_click_sound.h"

namespace qv {
namespace {

// Everything that must exist before the first scene, in order. A hook that throws is logged and skipped.
constexpr void (*kStartupHooks[])() = {
    AppPerformanceConfig::Configure,
    SaveNotices::Install,
    StartAnalytics,
    EnergyNotificationManager::Install,
    BootWatchdog::AutoBootstrap,
    AudioManager::EnsureExists,
    TutorialPopup::AutoBootstrap,
    TutorialDirector::AutoBootstrap,
    UIImmediateFeedback::EnsureInstalled,
    HeroUnlockAnnouncement::Install,
    GemPassMenuEntryVisibility::Hook,
    ChatController::Bootstrap,
    legacy::CommunityFeedbackPrompt::AutoBootstrap,
};

}  // namespace

void StartGame() {
    // Each hook is guarded on its own, so one that fails keeps neither the later hooks nor the
    // boot scene from starting.
    for (const auto hook : kStartupHooks) RunGuarded(hook);
    Scenes::Load(SceneLoader::SCENE_BOOT);
}

}  // namespace qv
