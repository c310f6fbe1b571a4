/*
 * Runs the screen on which a player picks and registers a first hero. Cards are spawned from the
 * configured heroes or the head of the hero table, and a tap on one stores the selection that the
 * confirm button acts on. Confirming fixes an instance id, registers it with the backend, then
 * either saves on the device when offline or checks the server's profile when online. Both paths
 * end in the main menu or in one shared failure routine that re-enables the button. After a wait
 * for the backend, the account captured at the start is checked before its profile is used again.
 */
#include "heroes/legacy/choose_starter_controller.h"

#include <algorithm>

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "backend/backend_service.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "core/records/account_records.h"
#include "engine/scene_file/templates.h"
#include "heroes/legacy/starter_card.h"
#include "ui/common/toast.h"

namespace qv::legacy {
namespace {

constexpr size_t kDefaultChoices = 3;
constexpr const char* kNotSaved = "Could not save your hero. Please try again.";
constexpr const char* kNotVerified = "Could not verify your hero yet. Please try again.";

// `otherwise` opens the log line, as in "Discarded starter response after account change". On
// false the caller must stop, because the profile and screen may now belong to another account.
bool IsOwnerCurrent(const AccountFence& owner, const char* otherwise) {
    if (owner.IsCurrent()) return true;
    Log::Warning("[ChooseStarter] {} after account change", otherwise);
    return false;
}

// An entry counts only with both ids set, so a half-filled record does not let the player through.
bool HasAnyAuthoritativeHero(const PlayerProfile& profile) {
    return AnyOf(profile.ownedHeroes,
                 [](const OwnedHeroData& hero) { return !hero.heroId.empty() && !hero.instanceId.empty(); });
}

// Does nothing when the hero or the instance id is already owned. A retry after a failed save
// therefore adds no second hero and grants the gear only once.
void AddLocalMockStarterIfMissing(PlayerProfile& profile, const std::string& heroId, const std::string& instanceId) {
    if (profile.FindOwnedHero(heroId) || FindBy(profile.ownedHeroes, &OwnedHeroData::instanceId, instanceId)) return;
    profile.ownedHeroes.push_back({.heroId = heroId, .instanceId = instanceId});
    StarterGearGranter::GrantStarterGearAndRelic(profile, heroId);
}

void ContinueToMainMenu() {
    AudioManager::PlayLevelUp();
    SceneLoader::GoToMainMenu();
}

}  // namespace

QV_COMPONENT(ChooseStarterController);

void ChooseStarterController::OnFirstFrame() {
    _selectedDescriptionText.SetText("Tap a hero to see their details");
    SetConfirmState(false, "CONFIRM");
    SpawnStarters();
}

void ChooseStarterController::SpawnStarters() {
    if (!_cardContainer || !Templates::Exists(_starterCardPrefab))
        return Log::Error("[ChooseStarter] cardContainer or starterCardPrefab not wired");
    std::vector<const HeroData*> candidates = starterChoices;
    if (candidates.empty()) {
        candidates = HeroDatabase::AllHeroes();
        // The minimum keeps a short table from being padded with null entries: two heroes stay
        // two, ten become three.
        candidates.resize(std::min(kDefaultChoices, candidates.size()));
    }
    if (candidates.empty()) return Log::Error("[ChooseStarter] No starter heroes available — HeroDatabase empty");
    for (const HeroData* hero : candidates) {
        if (!hero) continue;
        StarterCard& card = _cardContainer.AddTemplate(_starterCardPrefab).With<StarterCard>();
        // The callback and the card keep the hero's address, so the hero data must outlive the
        // cards.
        card.Setup(*hero, [this, hero] { OnHeroPicked(hero); });
        _spawnedCards.emplace_back(&card);
    }
}

void ChooseStarterController::OnHeroPicked(const HeroData* hero) {
    // Once an instance id exists the choice is frozen, since a retry must send the same hero with
    // the same id.
    if (_saveInFlight || !_pendingInstanceId.empty()) return;
    _selected = hero;
    _selectedNameText.SetText(hero->heroName);
    _selectedDescriptionText.SetText(
        OrElse(hero->description,
               fmt::format("{} — {} {}", hero->heroClass, ToString(hero->rarity), ToString(hero->element))));
    _confirmButton.Interactable(true);
    for (const Ref<StarterCard>& card : _spawnedCards) card->SetSelected(card->Hero() == hero);
}

void ChooseStarterController::OnConfirm() {
    if (_saveInFlight || !_selected) return;
    // Set before any waiting, so a second tap is ignored. Only a failure clears it; after success
    // it stays set while the scene changes.
    _saveInFlight = true;
    SetConfirmState(false, "Saving...");
    SetStarterCardsInteractable(false);

    const AccountFence owner = AccountFence::Capture();
    if (!owner.backend || !owner.profile) {
        Log::Error("[ChooseStarter] Authoritative backend is not ready");
        return FailCurrentRequest("Could not contact the game server. Please try again.", true);
    }
    const std::string playerId = owner.backend->PlayerId();
    // The backend and the loaded profile must name the same player, or the hero could be
    // registered for one and stored with the other.
    if (playerId.empty() || playerId != owner.profile->playerId) {
        Log::Error("[ChooseStarter] Player ownership context is not ready");
        return FailCurrentRequest("Your player session changed. Please reopen this screen.", true);
    }
    // Created on the first confirmation only; later attempts reuse it, so they repeat the request
    // instead of asking for another hero.
    if (_pendingInstanceId.empty()) _pendingInstanceId = OwnedHeroData::CreateNew(_selected->name).instanceId;
    Log::Info("[ChooseStarter] Registering immutable starter request for {}", _selected->heroName);
    // The task is not awaited here, so SaveAndContinue has to catch its own exceptions.
    SaveAndContinue(owner);
}

Task<> ChooseStarterController::SaveAndContinue(AccountFence owner) {
    try {
        const auto result = co_await owner.backend->RegisterStarterHero(_selected->name, _pendingInstanceId);
        if (!IsOwnerCurrent(owner, "Discarded starter response")) co_return;
        const Task<> settling =
            owner.backend->IsOffline() ? SaveOnDevice(owner, result) : VerifyWithServer(owner, result);
        co_await settling;
    } catch (const std::exception& fault) {
        // A fault that arrives after an account change is dropped silently, as its message would
        // concern the previous player.
        if (!owner.IsCurrent()) co_return;
        Log::Warning("[ChooseStarter] Starter registration failed: {}", fault.what());
        FailCurrentRequest(kNotVerified);
    }
}

Task<> ChooseStarterController::SaveOnDevice(AccountFence owner, StarterRegistrationResult result) {
    if (!result.success) co_return FailCurrentRequest(OrElse(result.errorMessage, kNotSaved));
    // The hero joins the profile before the save. If saving fails it stays in memory, and the next
    // attempt goes straight on to saving again.
    AddLocalMockStarterIfMissing(*owner.profile, _selected->name, _pendingInstanceId);
    const bool saved = co_await owner.backend->SavePlayerProfile(owner.profile);
    if (!IsOwnerCurrent(owner, "Discarded local save response")) co_return;
    if (!saved) co_return FailCurrentRequest(kNotSaved);
    ContinueToMainMenu();
}

// Any hero will do, and even after a refusal: an earlier attempt may have been registered.
Task<> ChooseStarterController::VerifyWithServer(AccountFence owner, StarterRegistrationResult result) {
    bool trusted = result.success && result.trustedProfile && result.trustedProfile->success;
    if (trusted) owner.profile->ApplyTrustedSnapshot(*result.trustedProfile);
    if (!IsOwnerCurrent(owner, "Stopped trusted starter apply")) co_return;
    // A missing or refused snapshot, or one without a hero, leads to a full refresh whose result
    // replaces `trusted`. A refused registration can thus still reach the menu if the refresh
    // brings a hero.
    if (!trusted || !HasAnyAuthoritativeHero(*owner.profile)) {
        trusted = co_await GameServices::Instance()->RefreshTrustedProfileAsync(true);
        if (!IsOwnerCurrent(owner, "Discarded starter reconciliation")) co_return;
    }
    if (!trusted || !HasAnyAuthoritativeHero(*owner.profile))
        co_return FailCurrentRequest(OrElse(result.errorMessage, kNotVerified));
    ContinueToMainMenu();
}

void ChooseStarterController::FailCurrentRequest(const std::string& message, bool unlockStarterCards) {
    // The scene may have been left during the wait, in which case the widgets must not be touched.
    if (!IsAlive()) return;
    _saveInFlight = false;
    SetConfirmState(true, "TRY AGAIN");
    // Cards stay locked by default because the request is already fixed; the checks made before
    // sending pass true instead.
    SetStarterCardsInteractable(unlockStarterCards);
    Toast::Show(message, 3.5f);
}

void ChooseStarterController::SetConfirmState(bool interactable, const char* label) {
    _confirmButton.Interactable(interactable).SetText(label);
}

void ChooseStarterController::SetStarterCardsInteractable(bool interactable) {
    for (const Ref<StarterCard>& card : _spawnedCards) Widget(card).Interactable(interactable);
}

}  // namespace qv::legacy
