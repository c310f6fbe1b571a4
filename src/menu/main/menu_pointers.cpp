#include "menu/main/menu_pointers.h"

#include <set>

#include "analytics/analytics_consent_prompt.h"
#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/collections.h"
#include "base/log.h"
#include "core/heroes/hero_talent_system.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "events/boss/main_menu_boss_button_wirer.h"
#include "menu/main/main_menu_controller.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/early_retention_onboarding.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/gear_onboarding.h"
#include "tutorial/onboarding_gate.h"
#include "tutorial/onboarding_support.h"
#include "tutorial/relic_boss_onboarding.h"
#include "tutorial/shop_onboarding.h"
#include "tutorial/skill_onboarding.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/overlay_registry.h"

namespace qv::MenuPointers {
namespace {

using Menu = const MainMenuController&;
using OnboardingGate::Beat;
namespace Factions = FactionTalentOnboarding;

constexpr int kAttempts = 6;
constexpr float kRingSize = 300;
constexpr const char* kSource = "main_menu";
constexpr const char* kFactionPointer = "faction_menu_pointer";
constexpr const char* kTalentPointer = "faction_talent_menu_pointer";

TutorialStep Tap(const Ref<Button>& button, const char* action, std::string message) {
    return {.message = std::move(message), .highlight = button, .highlightSize = kRingSize, .advanceOnAction = action};
}
TutorialStep TapPlay(Menu menu, std::string message) { return Tap(menu.playButton, "play_tap", std::move(message)); }
TutorialStep TapHeroes(Menu menu, std::string message) {
    return Tap(menu.heroesButton, "heroes_tap", std::move(message));
}

// The Orrery, the chat and the gem pass open over the menu but beneath the lessons, whose box and hand would stand over
// them, pointing at a button that they cover; the event hub opens over the lessons, which would still ring that button
// beside its panel, and lead into its rows to features of their own. Panels above the lessons (settings, rankings) hide
// a pointer until they close.
bool IsUnderAFeature() {
    return OverlayRegistry::AnyOpen(
        {OverlayKind::Roulette, OverlayKind::Chat, OverlayKind::GemPass, OverlayKind::EventHubPopup});
}

// A popup that opened over the menu by itself (a new hero, a level, the day's login rewards, an offer, the supply
// drop, a question, the system's) would have a lesson's box over it or around its edges, pointing at a button that
// it covers: a lesson waits until the player has closed it. A new hero, the login rewards, an offer and the supply drop
// wait in turn while a lesson shows; a level waits for no lesson, and a guide gives way to a question or the system's.
bool IsUnderAPopup() {
    return OverlayRegistry::AnyOpen({OverlayKind::HeroUnlockPopup, OverlayKind::PlayerLevelPopup,
                                     OverlayKind::DailyRewardPopup, OverlayKind::WelcomeOfferPopup,
                                     OverlayKind::ComebackClaimPopup, OverlayKind::ConfirmPopup,
                                     OverlayKind::NetworkPopup, OverlayKind::VersionUpdatePopup});
}

bool CanPointAt(const Widget& target) {
    return target && target->IsActiveInHierarchy() && !TutorialPopup::IsShowing() && !IsUnderAFeature() &&
           !IsUnderAPopup();
}

// The introduction on screen, while it points at the menu.
std::string shownSequence;

// A lesson left standing in sight this long is not wanted now: it steps aside, and the menu's column of offers,
// tournaments, events and news with it, for the rest of the run, and is owed again at the next start.
constexpr float kIgnoredLessonSeconds = 20;
std::set<std::string> ignoredLessons;  // the player's id and the lesson's

std::string IgnoredKey(const char* sequenceId) {
    const std::shared_ptr<PlayerProfile> player = GameServices::Player();
    return fmt::format("{}|{}", player ? player->playerId : "", sequenceId);
}

// Beats that the gate spaces out are reported through it; the others directly.
bool Point(const char* sequenceId, TutorialStep step, Beat beat = Beat::None) {
    if (ignoredLessons.contains(IgnoredKey(sequenceId)) || !CanPointAt(step.highlight)) return false;
    step.timeoutSeconds = kIgnoredLessonSeconds;
    step.advanceOnTimeout = true;
    step.timeoutCountsInSightOnly = true;
    step.timeoutRecovery = [key = IgnoredKey(sequenceId)] { ignoredLessons.insert(key); };
    shownSequence = sequenceId;
    if (beat == Beat::Roulette || beat == Beat::Shop) {
        OnboardingGate::NotifyBeatStarted(beat);
    } else if (beat != Beat::None) {
        AnalyticsTracker::TrackOnboardingBeatStarted(ToString(beat), 0);
    }
    TutorialPopup::ShowGuide(sequenceId, {std::move(step)});
    return true;
}

// The faction lesson on screen, which comes back when a feature it gave way to closes.
std::optional<AccountFence> shownFence;

// The faction lessons stay owed until the player has gone the whole way, and come back at each start until then: a tap
// on Diza leaves them, as pressing the button does, so that one is never stuck over the menu.
bool PointFenced(const char* sequenceId, TutorialStep step, const AccountFence& fence) {
    step.requiredButton = step.highlight;
    step.alsoAdvanceOnAction = std::exchange(step.advanceOnAction, {});
    if (!Factions::MenuPointerIsDue(fence) || !Factions::PresentationSurfaceIsClear() || !CanPointAt(step.highlight) ||
        !step.requiredButton->IsInteractable() || !Factions::IsCurrent(fence)) {
        return false;
    }
    Factions::NotifyPresentationStarted(fence);
    if (!Point(sequenceId, step)) return false;
    Factions::NotifyMenuPointerShown(fence);
    shownFence = fence;
    return true;
}

bool TryShowGearPointer(Menu menu) {
    return !EarlyRetentionOnboarding::ShouldOwnGearHandoff() && GearOnboarding::IsPending() &&
           Point("gear_menu_pointer", TapHeroes(menu, "You've collected gear and materials! Tap "
                                                      "<color=#FFD64A>HEROES</color> and let's make you stronger."));
}

bool TryShowSummonPointer(Menu menu) {
    return OnboardingGate::CanIntroduce(Beat::Roulette) && OnboardingGate::IsRouletteIntroPending() &&
           Point("roulette_play_pointer",
                 TapPlay(menu, "Your first <color=#FFD64A>SUMMON</color> is FREE! Tap <color=#FFD64A>PLAY</color> and "
                               "I'll show you."),
                 Beat::Roulette);
}

bool TryShowArenaPointer(Menu menu) {
    return OnboardingGate::CanIntroduce(Beat::Arena) && ArenaOnboarding::IsIntroPending() &&
           Point("arena_play_pointer",
                 TapPlay(menu, "The <color=#FFD64A>ARENA</color> just opened! Tap <color=#FFD64A>PLAY</color> and "
                               "challenge other players."),
                 Beat::Arena);
}

bool TryShowDungeonPointer(Menu menu) {
    return DungeonOnboarding::IsIntroPending() &&
           Point("dungeon_play_pointer",
                 TapPlay(menu, "The <color=#FFD64A>CRYPT OF THE DEEPHOLDS</color> is open! Tap "
                               "<color=#FFD64A>PLAY</color> and I'll show you the weekly Dungeon."),
                 Beat::Dungeon);
}

bool TryShowFactionPointer(Menu menu) {
    const std::optional<AccountFence> fence = Factions::TryCaptureFactionIntro();
    return fence && PointFenced(kFactionPointer,
                                TapPlay(menu, "<color=#FFD64A>FACTION CAMPAIGNS</color> are open! Tap "
                                              "<color=#FFD64A>PLAY</color> to choose a banner and face elite stages."),
                                *fence);
}

bool TryShowShopPointer(Menu menu) {
    return OnboardingGate::CanIntroduce(Beat::Shop) && ShopOnboarding::IsPending() &&
           Point("shop_menu_pointer",
                 Tap(menu.shopButton, "shop_tap",
                     "There's a <color=#FFD64A>FREE Chest</color> waiting in the <color=#FFD64A>SHOP</color> - tap it "
                     "and I'll show you!"),
                 Beat::Shop);
}

// The skill lesson stays owed until the first skill upgrade, and a player may not want one yet: it shows once a
// sitting to each account signed in, and a tap on Diza leaves it, as pressing HEROES does, so that it never keeps the
// menu's corner hidden.
std::set<std::string> skillPointerShownTo;

bool TryShowSkillPointer(Menu menu) {
    const std::shared_ptr<PlayerProfile> player = GameServices::Player();
    if (!player || skillPointerShownTo.contains(player->playerId) || !SkillOnboarding::IsPending()) return false;
    TutorialStep step =
        TapHeroes(menu, "You've earned a <color=#FFD64A>Skill Tome</color>! Tap <color=#FFD64A>HEROES</color> "
                        "to upgrade Diza's ultimate.");
    step.alsoAdvanceOnAction = std::exchange(step.advanceOnAction, {});
    if (!Point("skill_menu_pointer", step, Beat::Skill)) return false;
    skillPointerShownTo.insert(player->playerId);
    return true;
}

bool TryShowFactionTalentPointer(Menu menu) {
    const std::optional<Factions::TalentIntro> intro = Factions::TryCaptureTalentIntro();
    if (!intro) return false;
    const std::string message = fmt::format(
        "You earned a <color=#FFD64A>{}</color>! Tap <color=#FFD64A>HEROES</color> to unlock permanent Talents for {}.",
        HeroTalentSystem::TokenDisplayName(intro->tokenKey), Factions::TalentHeroDisplayName(intro->heroId));
    return PointFenced(kTalentPointer, TapHeroes(menu, message), intro->fence);
}

bool TryShowRelicBossPointer(Menu) {
    if (!OnboardingGate::CanIntroduce(Beat::RelicBoss) || !RelicBossOnboarding::IsIntroPending()) return false;
    const std::string message = fmt::format("You've reached <color=#FFD64A>Level {}</color> - the <color=#FFD64A>Relic "
                                            "Shard Bosses</color> are open! Tap here to challenge them.",
                                            RelicBossOnboarding::UnlockLevel());
    return Point("relicboss_menu_pointer",
                 {.message = message,
                  .highlight = Scenes::FindComponent<MainMenuBossButtonWirer>(),
                  .highlightSize = kRingSize,
                  .alsoAdvanceOnAction = "bosses_tap"},
                 Beat::RelicBoss);
}

constexpr bool (*kPresentations[])(Menu) = {
    [](Menu) { return EarlyRetentionOnboarding::TryShowContinuePrompt(kSource); },
    [](Menu) { return EarlyRetentionOnboarding::TryShowGearHandoffPrompt(kSource); },
    TryShowGearPointer,
    TryShowSummonPointer,
    TryShowArenaPointer,
    TryShowDungeonPointer,
    TryShowFactionPointer,
    TryShowShopPointer,
    TryShowSkillPointer,
    TryShowFactionTalentPointer,
    TryShowRelicBossPointer,
    [](Menu) { return Factions::TryShowRetentionRoadmapPreview(); },
};

// A player who opens a feature over the menu instead of following the hand has gone elsewhere, as to another screen.
Routine GiveWayToAFeature(std::string sequence) {
    while (TutorialPopup::IsShowingSequence(sequence)) {
        if (IsUnderAFeature()) {
            TutorialPopup::HideIfSequenceStartsWith(sequence, "feature_opened");
            co_return;
        }
        co_await Seconds(0.1f);
    }
}

}  // namespace

// The menu's lessons wait while a feature covers the menu, and start over once the player is back from one, as when
// the menu loads.
Routine Run(Ref<MainMenuController> menu) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        co_await Seconds(0.5f);
        while (IsUnderAFeature() || IsUnderAPopup()) co_await Seconds(0.1f);
        if (AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces()) continue;
        shownSequence.clear();
        shownFence.reset();
        if (!AnyOf(kPresentations, [&](auto show) { return Onboarding::IsTutorialComplete() && show(*menu); }))
            continue;
        if (shownSequence.empty()) co_return;
        co_await GiveWayToAFeature(shownSequence);
        if (!IsUnderAFeature()) co_return;
        if (shownFence) Factions::NotifyMenuPointerGaveWay(*std::exchange(shownFence, std::nullopt));
        attempt = -1;
    }
}

void HideForSceneChange() {
    for (const char* prefix : {kFactionPointer, kTalentPointer, Factions::RoadmapSequencePrefix}) {
        TutorialPopup::HideIfSequenceStartsWith(prefix, "scene_changed");
    }
}

}  // namespace qv::MenuPointers
