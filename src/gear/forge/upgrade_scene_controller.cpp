/*
 * Runs the relic forge screen: it rebuilds the hero list from the profile, keeps one relic
 * selected and sends upgrades to GearUpgradeManager. Every change of the profile leads to Refresh,
 * which goes from top bar to list to detail panel; the list settles the selection that the panel
 * then shows. Drawing is left to the layout chosen in OnCreate, which works on the shared _view.
 * RunUpgrade is the one way to an upgrade, and its in-flight flag both stops a second one and
 * locks the buttons.
 */
#include "gear/forge/upgrade_scene_controller.h"

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/collections.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/ui/ui.h"
#include "gear/forge/artifact_picker.h"
#include "gear/forge/forge_final_layout.h"
#include "gear/forge/forge_texts.h"
#include "gear/forge/legacy/reference_layout.h"
#include "gear/gear_display.h"
#include "ui/common/back_key.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/resource_bar.h"
#include "ui/common/toast.h"

namespace qv {

QV_COMPONENT(UpgradeSceneController);

using Forge::HeroRelicRow;

namespace {

// A rise from 4 to 7 reads "Upgraded +3 levels to Lv.7!", one from 4 to 5 "Gear upgraded to
// Lv.5!". A failure shows the manager's own message if it has one.
std::string OutcomeText(const GearUpgradeResult& result) {
    if (!result.success) return OrElse(result.errorMessage, "Cannot upgrade gear");
    const int levels = result.newLevel - result.previousLevel;
    if (levels <= 1) return fmt::format("Gear upgraded to Lv.{}!", result.newLevel);
    return fmt::format("Upgraded +{} levels to Lv.{}!", levels, result.newLevel);
}

}  // namespace

// The layout is picked once, so switching ForgeFinalPresentationEnabled later affects only screens
// created afterwards. Both pointers are used unchecked elsewhere, hence this must run before any
// refresh or back action.
void UpgradeSceneController::OnCreate() {
    _layout = ForgeFinalPresentationEnabled ? &Forge::ForgeFinalLayout() : &legacy::ReferenceForgeLayout();
    _picker = &GetNode().AddComponent<Forge::ArtifactPicker>(_view);
}

// Paired with OnDisable: while disabled the screen does not follow profile changes, so it also
// asks for a fresh profile whenever it is enabled.
void UpgradeSceneController::OnEnable() {
    OptimisticUpgradeCoordinator::ProfileChanged().Subscribe(this, &UpgradeSceneController::Refresh);
    if (const auto services = GameServices::Instance()) services->RefreshTrustedProfileAsync(false);
}

void UpgradeSceneController::OnDisable() { OptimisticUpgradeCoordinator::ProfileChanged().Unsubscribe(this); }

void UpgradeSceneController::OnFirstFrame() {
    if (backButton) backButton->SetHandler(this, &UpgradeSceneController::OnBack);
    ResourceBar::BindCurrencyShopShortcuts(this, goldText, gemsText);
    if (upgradeButton) upgradeButton.Button(this, &UpgradeSceneController::OnUpgradeClicked);
    // Must come before Refresh, which hides the scene's upgrade button and its MAX copy once a
    // relic's panel is built. A copy made later would miss that first hiding.
    EnsureMaxUpgradeButton();
    Refresh();
}

void UpgradeSceneController::Update() {
    if (!BackKey::ForScreen()) return;
    AudioManager::PlayButtonClick();
    OnBack();
}

void UpgradeSceneController::OnBack() {
    _picker->IsOpen() ? _picker->CloseReferenceAccessoryPicker() : SceneLoader::GoToMainMenu();
}

Color UpgradeSceneController::RarityColor(Rarity rarity) const {
    switch (rarity) {
        case Rarity::Common: return rarityCommon;
        case Rarity::Uncommon: return rarityUncommon;
        case Rarity::Rare: return rarityRare;
        case Rarity::Epic: return rarityEpic;
        case Rarity::Legendary: return rarityLegendary;
    }
    // Reached only by a value outside the enumerators, as a cast from a stored number could give.
    return kWhite;
}

// The list goes before the panel because ResolveSelection, called from there, decides which relic
// the panel shows.
void UpgradeSceneController::Refresh() {
    const auto profile = GameServices::Player();
    if (!profile) return Log::Warning("[UpgradeScene] No PlayerProfile");
    RefreshTopBar(*profile);
    RefreshGearList(*profile);
    RefreshSelectedPanel(*profile);
}

void UpgradeSceneController::SortBy(Forge::SortMode mode) {
    // Used up by the next list refresh, so the new order is seen from its top rather than from the
    // old scroll position. Without a profile it waits for a later refresh.
    _referenceForceScrollTop = true;
    _sortMode = mode;
    _layout->applyTabVisuals(_view);
    if (const auto profile = GameServices::Player()) RefreshGearList(*profile);
}

void UpgradeSceneController::RefreshGearList(const PlayerProfile& profile) {
    if (!gearListContent) return;
    _layout->ensureFrame(_view);
    // Read before the rows are destroyed, since an emptied list no longer has the position to
    // return to. It is put back at the end, when the new rows exist.
    const float scrollPosition = CaptureReferenceRelicScroll();
    gearListContent->DestroyChildren();
    // The glows belong to the rows just destroyed and would otherwise be addressed again in
    // MarkSelectedRow.
    _view.rowGlows.clear();
    _layout->ensureRelicListLayout(gearListContent);

    const std::vector<HeroRelicRow> rows = Forge::CollectRelicRows(profile, _sortMode);
    for (const HeroRelicRow& row : rows) _layout->buildRelicRow(_view, row);
    _view.relicCountText.SetText(Forge::RelicCountText(rows));
    ResolveSelection(rows);
    MarkSelectedRow();
    emptyStateRoot.Active(rows.empty());
    selectedPanelRoot.Active(_selected.has_value());
    RestoreReferenceRelicScroll(scrollPosition);
}

// Tries the present selection first, then the hero asked for by whoever opened the screen, then
// the first row with a relic. The request is cleared when tried, even if no row matches, but an
// empty list leaves it for a later refresh. A selected hero without a relic stays selected, with
// _selected empty.
void UpgradeSceneController::ResolveSelection(const std::vector<HeroRelicRow>& rows) {
    const HeroRelicRow* row = FindBy(rows, &HeroRelicRow::heroId, _selectedHeroId);
    if (!row && !rows.empty()) row = FindBy(rows, &HeroRelicRow::heroId, std::exchange(PendingFocusHeroId, ""));
    if (!row) row = FindIf(rows, [](const HeroRelicRow& candidate) { return candidate.relic.has_value(); });
    _selectedHeroId = row ? row->heroId : "";
    _selected = row ? row->relic : std::nullopt;
}

void UpgradeSceneController::MarkSelectedRow() const {
    for (const auto& [heroId, glow] : _view.rowGlows) glow.Active(heroId == _selectedHeroId);
}

float UpgradeSceneController::CaptureReferenceRelicScroll() {
    // 1 is the top of the list. The exchange stands first in the condition so that the flag is
    // cleared even if there is no scroll view yet.
    if (std::exchange(_referenceForceScrollTop, false) || !_view.relicScroll) return 1;
    return _view.relicScroll->NormalizedPosition();
}

void UpgradeSceneController::RestoreReferenceRelicScroll(float position) const {
    if (_view.relicScroll) _view.relicScroll->SetNormalizedPosition(Clamp01(position));
}

// The hero becomes the selected one even without a relic: its row glows, the panel is hidden and a
// toast explains why. Past the test of _selected the profile is known to exist, because the relic
// was found in it.
void UpgradeSceneController::OnHeroSelected(const std::string& heroId) {
    const auto profile = GameServices::Player();
    const HeroData* hero = HeroDatabase::GetById(heroId);
    _selectedHeroId = heroId;
    _selected = profile && hero ? Forge::FindOwnedRelic(*profile, *hero) : std::nullopt;
    MarkSelectedRow();
    if (_selected) return RefreshSelectedPanel(*profile);
    Toast::Show("This hero has no relic yet.");
    selectedPanelRoot.Hidden();
}

void UpgradeSceneController::RefreshSelectedPanel(const PlayerProfile& profile) {
    if (!selectedPanelRoot) return;
    // Reads the relic again by its instance id, so the panel shows the level the profile holds
    // now. If it is gone or no longer a weapon, the selection empties and the panel closes. A
    // relic without an id cannot be looked up and keeps its copy.
    if (_selected && !_selected->instanceId.empty()) {
        const OwnedGearData* current = profile.GetGearByInstanceId(_selected->instanceId);
        _selected = current && current->slot == GearSlot::Weapon ? std::optional(*current) : std::nullopt;
    }
    selectedPanelRoot.Active(_selected.has_value());
    if (!_selected) return;
    HideLegacyPanelWidgets();
    _layout->ensurePremiumPanel(_view);
    if (_view.premiumRoot) _layout->refreshPremiumPanel(_view, profile, *_selected);
}

void UpgradeSceneController::OnUpgradeClicked() {
    // The price is not checked here: a tap on the refusal layer comes this way too, and its answer
    // is the message of the failed result, shown by RunUpgrade.
    if (_selected) RunUpgrade(_selected->level + 1);
}

void UpgradeSceneController::OnMaxUpgradeClicked() {
    const auto profile = GameServices::Player();
    if (!profile || !_selected) return;
    const int target = GearUpgradeManager::GetMaxAffordableLevel(*profile, *_selected);
    // A target equal to the present level means that not even one more level can be paid, so there
    // is nothing to ask.
    if (_selected->level >= target) return;
    // A refresh while the question is open may select another relic, which must not be raised in its place.
    const auto confirm = [self = Ref<UpgradeSceneController>(this), id = _selected->instanceId, target] {
        if (self && self->_selected && self->_selected->instanceId == id) self->RunUpgrade(target);
    };
    ConfirmPopup::Show({.title = "MAX UPGRADE",
                        .message = GearDisplay::MaxUpgradeMessage(*_selected, target),
                        .confirmLabel = "UPGRADE",
                        .cancelLabel = "CANCEL",
                        .onConfirm = confirm,
                        .autoSizeMessage = true});
}

// A call during a running upgrade, or without profile or selection, ends silently. The flag is set
// before the panel is refreshed, as the buttons read it to show themselves locked.
Task<> UpgradeSceneController::RunUpgrade(int targetLevel) {
    const auto profile = GameServices::Player();
    if (_upgradeInFlight || !profile || !_selected) co_return;
    // A copy, because a profile change during the wait can refresh the screen and replace
    // _selected.
    const OwnedGearData relic = *_selected;
    _upgradeInFlight = true;
    // Runs on every way out after this point, a thrown exception included. The flag is cleared
    // before Refresh, or the buttons would be drawn locked and stay so.
    const ScopeExit done([this] {
        _upgradeInFlight = false;
        if (IsAlive()) Refresh();
    });
    RefreshSelectedPanel(*profile);

    const GearUpgradeResult result = co_await GearUpgradeManager::TryUpgradeAsync(profile, relic, targetLevel);
    if (result.success && IsAlive()) RestartRoutine(_upgradeJuice, UpgradeJuice());
    // Outside the IsAlive test on purpose of the result: the player is told the outcome even after
    // leaving the screen.
    Toast::ShowTracked(OutcomeText(result));
}

}  // namespace qv
