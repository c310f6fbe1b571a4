/*
 * Edits a working copy of the player's defence team and sends it to the ladder. Enabling the panel
 * loads the copy from the profile; taps in the pool and on the remove buttons change it, and each
 * change redraws both slots and pool. Saving awaits the ladder client and writes the team into the
 * profile only once it is confirmed. The in-flight flag ties these together: while it is set, the
 * selection cannot be edited or reloaded by enabling, and the panel refuses to close.
 */
#include "arena/legacy/pvp_defense_setup_panel.h"

#include <algorithm>

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "arena/ladder_manager.h"
#include "arena/legacy/pvp_screen_controller.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "base/log.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/scene/scenes.h"
#include "ui/common/toast.h"

namespace qv::legacy {
namespace {

using Contract = ArenaCombatSnapshotContract;
constexpr const char* kVerifying = "Defense team is still being verified.";

// White also restores the opacity that RefreshSlots takes from an empty slot.
void ShowPortrait(Image& image, const HeroData& hero) {
    if (hero.portrait.empty()) return;
    image.SetSprite(Assets::LoadSprite(hero.portrait));
    image.SetColor(kWhite);
    image.SetPreserveAspect(true);
}

std::shared_ptr<PlayerProfile> CurrentProfile() { return GameServices::Instance() ? GameServices::Player() : nullptr; }

}  // namespace

QV_COMPONENT(PvPDefenseSetupPanel);

// Values outside the listed rarities fall through to white.
Color PvPDefenseSetupPanel::GetRarityColor(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return {0.65f, 0.65f, 0.7f, 1};
        case Rarity::Rare: return {0.3f, 0.55f, 1, 1};
        case Rarity::Epic: return {0.75f, 0.4f, 1, 1};
        case Rarity::Legendary: return {1, 0.65f, 0.2f, 1};
        case Rarity::Uncommon: return {0.3f, 0.85f, 0.35f, 1};
    }
    return kWhite;
}

void PvPDefenseSetupPanel::OnCreate() {
    _parent = Scenes::FindComponent<PvPScreenController>();
    if (closeButton) closeButton->OnClick().Subscribe(this, &PvPDefenseSetupPanel::Close);
    if (saveButton) {
        _saveButtonLabel = Widget(saveButton)->GetComponentInChildren<Text>(Inactive::Include);
        // The layout's own caption becomes the idle label unless it is blank; then the default
        // "SAVE" stays. It is kept because SetSaveFeedback overwrites the text while saving.
        if (_saveButtonLabel && _saveButtonLabel->GetText().find_first_not_of(" \t\r\n") != std::string::npos)
            _saveButtonIdleLabel = _saveButtonLabel->GetText();
        saveButton->OnClick().Subscribe(this, [this] { SaveAndClose(); });
    }
    for (size_t i = 0; i < selectedSlotRemoveButtons.size(); ++i) {
        // The index is captured by value, so each button keeps its own slot number.
        if (selectedSlotRemoveButtons[i])
            selectedSlotRemoveButtons[i]->OnClick().Subscribe(this, [this, i] { RemoveSlot(static_cast<int>(i)); });
    }
}

// A panel enabled again during a save keeps the selection being saved instead of reloading it. The
// feedback comes last because RefreshPool creates new buttons, which must be disabled too while
// the save runs.
void PvPDefenseSetupPanel::OnEnable() {
    if (!_saveInFlight) LoadSelection(CurrentProfile().get(), true);
    RefreshSlots();
    RefreshPool();
    SetSaveFeedback(_saveInFlight);
}

// Cuts the team to three before dropping unsupported heroes, so a fourth never moves up: A, B, C,
// D with B unsupported becomes A, C. A null profile gives an empty selection.
void PvPDefenseSetupPanel::LoadSelection(const PlayerProfile* profile, bool showUnsupported) {
    _selectedHeroIds = profile ? profile->pvpDefenseTeam : std::vector<std::string>{};
    if (_selectedHeroIds.size() > 3) _selectedHeroIds.resize(3);
    // Collected before the erase below, which removes the very ids the message has to name.
    const Contract::HeroIds unsupported = Contract::UnsupportedHeroIds(_selectedHeroIds);
    std::erase_if(_selectedHeroIds, [](const std::string& id) { return !Contract::SupportsHero(id); });
    if (showUnsupported && !unsupported.empty()) Toast::Show(Contract::UnsupportedHeroMessage(unsupported, true), 5);
}

// Slot i shows selected hero i. Slots past the end of the selection turn transparent and lose
// their remove button.
void PvPDefenseSetupPanel::RefreshSlots() {
    for (size_t i = 0; i < selectedSlotPortraits.size(); ++i) {
        const Ref<Image>& portrait = selectedSlotPortraits[i];
        if (!portrait) continue;
        const std::string id = i < _selectedHeroIds.size() ? _selectedHeroIds[i] : "";
        bool filled = false;
        if (id.empty()) {
            portrait->SetColor(kWhite.WithAlpha(0));
        } else {
            // An id the database does not know still counts as filled, so its remove button stays
            // and the player can take it out.
            filled = true;
            if (const HeroData* hero = HeroDatabase::GetById(id)) {
                ShowPortrait(*portrait, *hero);
                if (const Widget border = Widget(portrait).Parent().Find("RarityBorder"))
                    if (Image* image = border->GetComponent<Image>()) image->SetColor(GetRarityColor(hero->rarity));
            }
        }
        if (i < selectedSlotRemoveButtons.size()) Widget(selectedSlotRemoveButtons[i]).Active(filled);
    }
}

// Rebuilds the whole pool from the owned heroes, so the selected overlays match the current
// selection. Without a profile the pool is left empty.
void PvPDefenseSetupPanel::RefreshPool() {
    if (!heroPoolContainer || heroPoolItemPrefab.empty()) return;
    heroPoolContainer->DestroyChildren();
    const std::shared_ptr<PlayerProfile> profile = CurrentProfile();
    if (!profile) return;
    for (const OwnedHeroData& owned : profile->ownedHeroes) {
        const HeroData* hero = HeroDatabase::GetById(owned.heroId);
        // An owned id may be in the server's form, so a failed direct lookup is tried again
        // through the server resolver. Heroes that neither finds are left out.
        if (!hero) hero = HeroDatabase::ResolveServerHero(owned.heroId);
        if (!hero || !Contract::SupportsHero(hero->name)) continue;
        const Widget item = heroPoolContainer.AddTemplate(heroPoolItemPrefab).Active(true);
        if (!item) return;
        if (const Widget portrait = item.Find("Portrait"); portrait && portrait->GetComponent<Image>())
            ShowPortrait(*portrait->GetComponent<Image>(), *hero);
        item.Find("Name").SetText(hero->heroName);
        item.Find("Level").SetText("Lvl " + std::to_string(owned.level));
        if (const Widget border = item.Find("Frame/Border"); border && border->GetComponent<Image>())
            border->GetComponent<Image>()->SetColor(GetRarityColor(hero->rarity));
        // The selection is keyed by the definition's name, not by the owned id or the displayed
        // heroName, so the overlay and the tap handler both use that name.
        item.Find("SelectedOverlay").Active(std::ranges::find(_selectedHeroIds, hero->name) != _selectedHeroIds.end());
        if (Button* button = item->GetComponent<Button>())
            button->SetHandler(this, [this, name = hero->name] { ToggleHero(name); });
    }
}

// Shared guard for toggling, removing and closing; it tells the player why nothing happens.
// SaveAndClose has its own silent check.
bool PvPDefenseSetupPanel::RefusedWhileSaving() {
    if (_saveInFlight) Toast::Show(kVerifying, 1.8f);
    return _saveInFlight;
}

// Removes a selected hero or appends a new one. With A, B, C chosen, tapping B leaves A, C, while
// tapping D only shows the toast. Refused taps return before the click sound and the redraw.
void PvPDefenseSetupPanel::ToggleHero(const std::string& heroId) {
    if (RefusedWhileSaving()) return;
    if (!Contract::SupportsHero(heroId)) {
        Toast::Show(Contract::UnsupportedHeroMessage({heroId}, true), 5);
        return;
    }
    if (const auto found = std::ranges::find(_selectedHeroIds, heroId); found != _selectedHeroIds.end()) {
        _selectedHeroIds.erase(found);
    } else if (_selectedHeroIds.size() >= 3) {
        Toast::Show("Defense team is full (3 heroes max). Remove one first.", 2.5f);
        return;
    } else {
        _selectedHeroIds.push_back(heroId);
    }
    AudioManager::PlayButtonClick();
    RefreshSlots();
    RefreshPool();
}

// The index is a position in the selection, so later heroes move up: removing 0 from A, B, C
// leaves B, C. An index past the end, such as 2 with two heroes, is ignored.
void PvPDefenseSetupPanel::RemoveSlot(int idx) {
    if (RefusedWhileSaving()) return;
    if (idx < 0 || idx >= static_cast<int>(_selectedHeroIds.size())) return;
    _selectedHeroIds.erase(_selectedHeroIds.begin() + idx);
    RefreshSlots();
    RefreshPool();
}

void PvPDefenseSetupPanel::Close() {
    if (RefusedWhileSaving()) return;
    Widget(this).Active(false);
}

// Checks the team, sends it, and applies the answer only if services, profile and backend are
// still the same objects as before the wait.
Task<> PvPDefenseSetupPanel::SaveAndClose() {
    if (_saveInFlight) co_return;
    const GameServices* services = GameServices::Instance();
    const std::shared_ptr<PlayerProfile> profile = services ? services->CurrentPlayer() : nullptr;
    const std::shared_ptr<IBackendService> backend = services ? services->Backend() : nullptr;
    if (!profile || !backend) co_return;
    // LoadSelection and ToggleHero cap the selection at three, so passing this check means exactly
    // three.
    if (_selectedHeroIds.size() <= 2) {
        Toast::Show("Pick exactly 3 heroes for defense!", 2.5f);
        co_return;
    }
    if (const Contract::HeroIds unsupported = Contract::UnsupportedHeroIds(_selectedHeroIds); !unsupported.empty()) {
        Toast::Show(Contract::UnsupportedHeroMessage(unsupported, true), 5);
        co_return;
    }
    // The same copy is sent and later stored in the profile, so the profile receives what the
    // ladder confirmed.
    const std::vector<std::string> requested = _selectedHeroIds;
    bool closeAfterSuccess = false;
    _saveInFlight = true;
    SetSaveFeedback(true);
    try {
        const bool saved = co_await LadderManager::SaveDefenseTeam(requested);
        // The component may have been destroyed during the wait, so no member may be touched
        // before this check.
        if (!IsAlive()) co_return;
        const GameServices* now = GameServices::Instance();
        // The comparison with services comes first: services is not null here, so a null instance
        // ends the test before it is dereferenced.
        if (now != services || now->CurrentPlayer() != profile || now->Backend() != backend) {
            // Loads the present account's team without the unsupported-hero toast, as the account
            // message follows.
            LoadSelection(now ? now->CurrentPlayer().get() : nullptr, false);
            RefreshSlots();
            RefreshPool();
            Toast::Show("Arena account changed. Review the team and tap Save again.", 3);
        } else if (!saved) {
            Toast::Show("Defense team was not confirmed. Tap Save to retry.", 3);
        } else {
            profile->pvpDefenseTeam = requested;
            Toast::Show("Defense team saved!", 2.5f);
            AudioManager::PlayCoin();
            closeAfterSuccess = true;
        }
    } catch (const std::exception& fault) {
        Log::Warning("[ArenaDefense] Legacy save failed: {}", fault.what());
        if (IsAlive()) Toast::Show("Connection interrupted. Tap Save to retry.", 3);
    }
    if (!IsAlive()) co_return;
    // Must be cleared before Close, which refuses while a save is in flight.
    _saveInFlight = false;
    SetSaveFeedback(false);
    if (!closeAfterSuccess) co_return;
    Close();
    if (_parent) _parent->RefreshAll();
}

// Locks or unlocks every button that edits, saves or closes, including inactive ones in the pool.
// Pool buttons made after this call are not covered, so callers rebuild the pool first.
void PvPDefenseSetupPanel::SetSaveFeedback(bool saving) {
    if (saveButton) saveButton->SetInteractable(!saving);
    if (closeButton) closeButton->SetInteractable(!saving);
    if (_saveButtonLabel) _saveButtonLabel->SetText(saving ? "SAVING..." : _saveButtonIdleLabel);
    for (const Ref<Button>& remove : selectedSlotRemoveButtons) {
        if (remove) remove->SetInteractable(!saving);
    }
    if (!heroPoolContainer) return;
    for (Button* button : heroPoolContainer->GetComponentsInChildren<Button>(Inactive::Include))
        button->SetInteractable(!saving);
}

}  // namespace qv::legacy
