/*
 * Runs the hero selection screen. OnCreate wires the controls, OnFirstFrame loads the roster and
 * restores the party, and from then on taps, picks and service events change the shared squad and
 * call RefreshDisplay, which draws buttons, slots, leader card and power from it. A tap on a slot
 * remembers its index and opens the picker, whose callback puts the hero there. The launcher
 * starts the battle and the lesson limits taps while it teaches; while a launch runs, picks,
 * removals and leaving are refused.
 */
#include "prep/squad/hero_selector_controller.h"

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "arena/pvp_context.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "base/log.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "events/boss/boss_context.h"
#include "heroes/hero_auto_activation.h"
#include "heroes/leader_ability_card_ui.h"
#include "prep/squad/battle_effects_guide_popup.h"
#include "raid/raid_context.h"
#include "raid/raid_manager.h"
#include "tutorial/dedadev_squad_coachmark.h"
#include "tutorial/dedadev_squad_tutorial.h"
#include "ui/common/back_key.h"
#include "ui/common/hero_unlock_announcement.h"
#include "ui/common/locked_button.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr const char* kBattleFace = "ui/button_ornate_yellow";

}  // namespace

QV_COMPONENT(HeroSelectorController);

void HeroSelectorController::OnCreate() {
    // Both come before WireControls, which subscribes to the launcher.
    _launcher = GetNode().AddComponent<BattleLauncher>();
    _lesson = GetNode().AddComponent<SquadLesson>(_squad, Slots(), heroPicker);
    WireControls();
}

void HeroSelectorController::OnEnable() {
    HeroUnlockAnnouncement::PendingChanged().Subscribe(this, &HeroSelectorController::OnPendingHeroUnlockChanged);
    // A service's answer may bring heroes that the roster lacked when the screen opened.
    OptimisticUpgradeCoordinator::ProfileChanged().Subscribe(
        this, [this] { RestartRoutine(_dedadevOwnershipRefreshRoutine, RefreshOwnership()); });
    // After the subscriptions, so that a change it sets off at once is heard.
    HeroAutoActivation::CheckNow();
}

void HeroSelectorController::OnDisable() {
    HeroUnlockAnnouncement::PendingChanged().Unsubscribe(this);
    OptimisticUpgradeCoordinator::ProfileChanged().Unsubscribe(this);
    Toast::Withdraw(_arenaRefusalToast);
}

// A fault in the setup is logged and the screen stays up; cancel and home still answer, as
// OnCreate has already wired them.
void HeroSelectorController::OnFirstFrame() {
    try {
        ShowChosenBattle();
    } catch (const std::exception& fault) {
        Log::Error("[HeroSelector] EX: {}", fault.what());
    }
}

// The scene has no back route of its own: the key does what the back button does.
void HeroSelectorController::Update() { BackKey::Press(cancelButton); }

// Before anything that can fail, since cancel and home are the only ways off this screen.
void HeroSelectorController::WireControls() {
    cancelButton->SetHandler(this, &HeroSelectorController::OnCancelClicked);
    homeButton->SetHandler(this, &HeroSelectorController::OnHomeClicked);
    battleButton->SetHandler(this, &HeroSelectorController::OnBattleClicked);
    // A retry takes the same way as a tap on the battle button, so the lesson is checked again.
    _launcher->OnRetry.Subscribe(this, &HeroSelectorController::OnBattleClicked);
    _launcher->OnLaunchingChanged.Subscribe(this, &HeroSelectorController::RefreshDisplay);

    for (int slot = 0; slot < SquadSelection::kSlotCount; ++slot) {
        Slots()[slot]->OnSlotTapped = [this, slot] { OpenPickerForSlot(slot); };
        Slots()[slot]->OnDeleteTapped = [this, slot] { UnequipSlot(slot); };
    }
    heroPicker->OnFeaturedTutorialClosed = [this] {
        _lesson->TrackDismissed("picker_closed");
        _lesson->RestartDedadevSquadTutorial();
    };
}

void HeroSelectorController::ShowChosenBattle() {
    titleText->SetText(RaidContext::IsActive() ? "RAID PARTY" : "PICK YOUR HEROES");
    Widget(leaderSlot).Parent().Scale(SlotRowScale);
    BattleEffectsGuidePopup::EnsureButton(this);

    DungeonWeeklyRotation::BeginHeroSelectionSnapshot();
    header->ShowChosenBattle();
    _squad->LoadOwnedHeroes();
    _squad->RestoreParty();
    // Only a hero that the arena took out of the party is news; the message belongs to this screen and goes with it.
    if (const auto& pruned = _squad->ArenaPrunedHeroIds(); !pruned.empty()) {
        _arenaRefusalToast = Toast::ShowTracked(ArenaCombatSnapshotContract::UnsupportedHeroMessage(pruned, false), 5);
    }
    // Not awaited: the screen is drawn now and once more when the used heroes are known.
    if (RaidContext::IsActive()) FilterRaidUsedHeroesAsync();
    RefreshDisplay();
    _lesson->RestartDedadevSquadTutorial();
}

// A failed fetch goes on with an empty list rather than stopping, so the squad still gets an
// answer and the display is refreshed.
Task<> HeroSelectorController::FilterRaidUsedHeroesAsync() {
    std::vector<std::string> used;
    try {
        used = co_await RaidManager::GetUsedHeroIdsAsync();
    } catch (const std::exception& fault) {
        Log::Warning("[HeroSelector] raid used-hero fetch failed: {}", fault.what());
    }
    // The screen can be gone by the time the answer arrives, and its members must then not be
    // touched.
    if (!IsAlive()) co_return;
    _squad->ExcludeRaidUsedHeroes(std::move(used));
    RefreshDisplay();
}

void HeroSelectorController::OnPendingHeroUnlockChanged() {
    if (DedadevSquadTutorial::IsPending()) RestartRoutine(_dedadevOwnershipRefreshRoutine, RefreshOwnership());
}

// Both events restart this one routine, and it waits a frame before it works, so several events in
// one frame lead to a single reload.
Routine HeroSelectorController::RefreshOwnership() {
    co_await NextFrame();
    const std::vector<std::string> offered = _squad->RosterNames();
    _squad->LoadOwnedHeroes();
    RefreshDisplay();
    // Only a changed list is drawn again, so that an answer that changes nothing leaves the player's scroll alone.
    if (heroPicker->IsOpen() && _activePickerSlot >= 0 && _squad->RosterNames() != offered) ShowPicker();
    _lesson->RestartDedadevSquadTutorial();
}

void HeroSelectorController::OpenPickerForSlot(int slot) {
    if (_launcher->IsLaunching() || !_lesson->AllowsSlotTap(slot)) return;
    _activePickerSlot = slot;
    AudioManager::PlayButtonClick();
    ShowPicker();
}

void HeroSelectorController::ShowPicker() {
    heroPicker->Show(
        *_squad, _activePickerSlot, [this](const std::string& heroId) { OnHeroPickedFromPopup(heroId); },
        _lesson->FeatureHeroFor(_activePickerSlot));
}

// The picker passes the display name, and that is what the slot stores and FindHeroById is given.
// Duplicates are not looked for here; the picker disables the cards of heroes already in the
// squad.
void HeroSelectorController::OnHeroPickedFromPopup(const std::string& heroId) {
    if (_launcher->IsLaunching()) return;
    // Taking the slot also resets it to -1, so a second callback without a new tap on a slot is
    // refused.
    const int slot = std::exchange(_activePickerSlot, -1);
    if (slot < 0 || !_squad->FindHeroById(heroId)) return Toast::Show(_squad->RefusedPickMessage(), 3);

    _squad->slots[slot] = heroId;
    const bool lessonCompleted = _lesson->OnHeroPicked(slot, heroId);
    AudioManager::PlayButtonClick();
    RefreshDisplay();
    if (lessonCompleted) Slots()[slot]->PlayHeroAddedFeedback();
}

void HeroSelectorController::UnequipSlot(int slot) {
    if (_launcher->IsLaunching()) return;
    _squad->slots[slot].clear();
    AudioManager::PlayButtonClick();
    RefreshDisplay();
}

// Must follow a change to the slots, the roster or the launch state, since nothing else here
// redraws the slots and buttons.
void HeroSelectorController::RefreshDisplay() {
    const bool launching = _launcher->IsLaunching();
    cancelButton->SetInteractable(!launching);
    homeButton->SetInteractable(!launching);
    const bool ready =
        !launching && _squad->HasLeader() && !_squad->IsRaidRosterLoading() && !_lesson->IsDedadevLessonTeachable();
    // Without a leader the button says how to get one, and a party that the battle's rules refuse why; loading,
    // starting or a lesson only make it wait.
    const bool needsLeader = !launching && !_squad->IsRaidRosterLoading() && !_squad->HasLeader();
    // Asked only of a party that is otherwise ready. With a leader chosen and a rule against the
    // party, ready is true and the button locks with that reason; during a teachable lesson with a
    // leader chosen, ready is false and it locks without a text.
    const std::string refusal = ready ? _squad->PartyBlockReason() : "";
    const Widget battle(battleButton.Get());
    LockedButton::Set(battle, !ready || !refusal.empty(), kBattleFace,
                      needsLeader ? "Choose a leader first: tap the leader's slot." : refusal);
    // The callback holds its own share of the squad, so the squad lives as long as the button
    // keeps it.
    LockedButton::WhenTold(battle, [squad = _squad] { BattleLauncher::CountPartyRefusal(*squad); });
    battleButtonText->SetText(launching ? "STARTING..." : _squad->BattleCaption());

    for (int slot = 0; slot < SquadSelection::kSlotCount; ++slot) {
        const bool isLeader = slot == SquadSelection::kLeaderSlot;
        Slots()[slot]->SetHero(_squad->FindHeroById(_squad->slots[slot]), isLeader ? "LEADER" : "SQUAD", isLeader);
    }
    RefreshLeaderAbilityCard();
    header->UpdateTeamPowerBadge(_squad->TotalSelectedTeamPower(), SquadSelection::RecommendedPowerForContext());
}

void HeroSelectorController::RefreshLeaderAbilityCard() {
    leaderCardHolder->DestroyChildren();
    const OwnedHero* leader = _squad->FindHeroById(_squad->slots[SquadSelection::kLeaderSlot]);
    if (!leader) return;
    const auto player = GameServices::Player();
    // Looked up by data->name, not by the heroName that the picker reports; without a player
    // profile the level is 1.
    const int level = player ? player->GetLeaderAbilityLevel(leader->data->name) : 1;
    const Widget card = LeaderAbilityCardUI::Build(leaderCardHolder, leader->data->leaderAbility,
                                                   battleButtonText->Style().font, level);
    if (card) card.Top(card->Size());
}

void HeroSelectorController::OnBattleClicked() {
    // The lock on the button does not cover a retry from the launcher, which also lands here.
    if (_lesson->IsDedadevLessonTeachable()) return DedadevSquadCoachmark::Nudge();
    _launcher->Launch(*_squad);
}

bool HeroSelectorController::MayLeave() const {
    if (_launcher->IsLaunching()) Toast::Show("Starting battle...", 2);
    return !_launcher->IsLaunching();
}

void HeroSelectorController::OnCancelClicked() {
    if (!MayLeave()) return;
    _lesson->TrackDismissed("hero_select_cancelled");
    AudioManager::PlayButtonClick();
    // Cancel goes back to the raid, Arena or stage screen and clears only the context it came
    // from, with raid tested before Arena.
    if (RaidContext::IsActive()) {
        RaidContext::Reset();
        Scenes::Load("GuildRaid");
    } else if (PvPContext::IsActiveMatch()) {
        PvPContext::Clear();
        Scenes::Load("QV_Arena_Pro");
    } else {
        SceneLoader::GoToStageSelect();
    }
}

void HeroSelectorController::OnHomeClicked() {
    if (!MayLeave()) return;
    AudioManager::PlayButtonClick();
    // The main menu belongs to no chosen battle, so the raid, Arena and boss contexts are dropped
    // together, whichever was active.
    RaidContext::Reset();
    PvPContext::Clear();
    BossContext::Clear();
    SceneLoader::GoToMainMenu();
}

}  // namespace qv
