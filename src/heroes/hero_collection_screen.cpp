/*
 * Fills the hero list and keeps it in step with the page beside it. RefreshGrid clears the cards
 * and picks a source: the profile, else the HeroCollection roster, else the test heroes. With a
 * profile it also builds the strip, whose taps come back as indexes into _stripHeroes, so that
 * vector must keep the order the strip was built in. Unlocks, tapped or automatic, ask for a
 * rebuild on the next frame, or on the next OnEnable if the screen is inactive.
 */
#include "heroes/hero_collection_screen.h"

#include <algorithm>
#include <utility>

#include "app/game_services.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "core/definitions/hero_collection.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "heroes/collection/collection_pointers.h"
#include "heroes/collection/defeat_rescue_handoff.h"
#include "heroes/collection/hero_activation.h"
#include "heroes/collection/hero_card.h"
#include "heroes/collection/hero_sort.h"
#include "heroes/collection/hero_strip.h"
#include "heroes/hero_auto_activation.h"
#include "heroes/hero_detail_panel.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/hero_unlock_announcement_presenter.h"

namespace qv {

QV_COMPONENT(HeroCollectionScreen);

void HeroCollectionScreen::QueueDefeatRescueUpgrade(std::string ownerPlayerId, std::string heroName,
                                                    std::string gearInstanceId, std::string stageId) {
    DefeatRescueHandoff::Queue(std::move(ownerPlayerId),
                               {std::move(heroName), std::move(gearInstanceId), std::move(stageId)});
}

void HeroCollectionScreen::OnEnable() {
    OptimisticUpgradeCoordinator::ProfileChanged().Subscribe(this, &HeroCollectionScreen::RefreshGrid);
    HeroAutoActivation::HeroActivated().Subscribe(this, [this] { RequestRefresh(); });
    StartRoutine(CollectionPointers::PointAtUpgradeHero(_strip));
    StartRoutine(CollectionPointers::PointAtTalentHero(_strip));
    // The exchange clears the flag as it reads it, so a refresh asked for while the screen was
    // inactive runs once.
    if (std::exchange(_refreshPendingOnEnable, false)) RefreshGrid();
}

void HeroCollectionScreen::OnFirstFrame() {
    Log::Info("[HeroCollection] Start");
    _strip->SortChanged().Subscribe(this, &HeroCollectionScreen::RefreshGrid);
    _strip->HeroTapped().Subscribe(this, &HeroCollectionScreen::SelectStripHero);
    _strip->ActivateTapped().Subscribe(this, &HeroCollectionScreen::OnActivateHeroRequested);
    // The mark follows the page itself, so it is also right when something other than a tap on the
    // strip shows a hero.
    if (HeroDetailPanel* panel = HeroDetailPanel::Instance())
        panel->HeroShown().Subscribe(this, [this, panel] { _strip->MarkSelected(panel->GetCurrentHero().data); });

    if (GameServices* services = GameServices::Instance()) services->RefreshTrustedProfileAsync();
    HeroUnlockAnnouncementPresenter::Ensure(Widget(this).RootCanvas());
    // By now OnEnable has subscribed to HeroActivated and the presenter has been ensured, so
    // unlocks from this check are both listed and announced.
    HeroAutoActivation::CheckNow();
    RefreshGrid();
}

// Drops only the subscriptions that OnEnable makes again. Those on the strip and the detail page
// are made once, in OnFirstFrame, and stay.
void HeroCollectionScreen::OnDisable() {
    OptimisticUpgradeCoordinator::ProfileChanged().Unsubscribe(this);
    HeroAutoActivation::HeroActivated().Unsubscribe(this);
    TutorialPopup::HideIfSequenceStartsWith("faction_talent_card_pointer", "collection_closed");
}

void HeroCollectionScreen::RefreshGrid() {
    EnsureListWidened();
    _gridContainer->DestroyChildren();
    // The references go together with the widgets they point to, so SetActivationFeedback later
    // reaches only the current cards.
    _spawnedCards.clear();

    const auto profile = GameServices::Player();
    const std::vector<OwnedHero>& roster = HeroCollection::Instance().ownedHeroes;
    // Both the profile's heroes and the database must be filled; otherwise the next source is
    // tried.
    if (profile && !profile->ownedHeroes.empty() && !HeroDatabase::AllHeroes().empty()) {
        ShowProfileHeroes(*profile);
    } else if (!roster.empty()) {
        for (const OwnedHero& hero : roster) SpawnCard().Setup(hero);
    } else if (!testHeroes.empty()) {
        Log::Info("[HeroCollection] Falling back to test heroes");
        for (const HeroData* hero : testHeroes) {
            if (hero) SpawnCard().Setup({.data = hero});
        }
    }
}

std::vector<OwnedHero> HeroCollectionScreen::LoadOwnedHeroes(const PlayerProfile& profile) const {
    std::vector<OwnedHero> heroes;
    for (const OwnedHeroData& record : profile.ownedHeroes) {
        const HeroData* data = HeroDatabase::Resolve(record.heroId);
        if (!data) {
            Log::Warning("[HeroCollection] Could not resolve hero: {}", record.heroId);
            continue;
        }
        // Twins are found by display name but merged only when they share the same definition.
        // Records of one hero at level 5 with 2 stars and level 3 with 4 stars become one entry at
        // level 5 with 4 stars. With deduplication on, a different definition under the same
        // display name is skipped and the first stays.
        OwnedHero* twin = FindIf(heroes, [&](const OwnedHero& hero) { return hero.data->heroName == data->heroName; });
        if (!twin || !deduplicateHeroes) {
            heroes.push_back({.data = data, .level = record.level, .currentXP = record.xp, .stars = record.stars});
        } else if (twin->data == data) {
            twin->level = std::max(twin->level, record.level);
            twin->stars = std::max(twin->stars, record.stars);
        }
    }
    return heroes;
}

void HeroCollectionScreen::ShowProfileHeroes(const PlayerProfile& profile) {
    Log::Info("[HeroCollection] Loading {} heroes from server data", profile.ownedHeroes.size());
    _stripHeroes = LoadOwnedHeroes(profile);
    // Sorting has to come before the cards and the strip are built, since a tapped index is looked
    // up in this same vector.
    HeroSort::SortHeroes(_stripHeroes, &profile);
    for (const OwnedHero& hero : _stripHeroes) SpawnCard().Setup(hero);
    Log::Info("[HeroCollection] Spawned {} unique heroes (deduped={})", _stripHeroes.size(),
              BoolText(deduplicateHeroes));

    // Locked heroes are those in the database whose definition is not among the owned entries just
    // loaded.
    std::vector<const HeroData*> locked = Filter(HeroDatabase::AllHeroes(), [this](const HeroData* hero) {
        return !FindBy(_stripHeroes, &OwnedHero::data, hero);
    });
    HeroSort::SortHeroData(locked);
    for (const HeroData* hero : locked) {
        SpawnCard().SetupLocked(hero, profile.GetShardCount(hero->heroName),
                                HeroData::GetUnlockShardsCost(hero->rarity),
                                [this](const HeroData* tapped) { OnActivateHeroRequested(tapped); });
    }
    Log::Info("[HeroCollection] Spawned {} locked hero cards", locked.size());

    // The cards are still spawned, but their viewport is hidden because the strip takes their
    // place.
    _scrollRect->SetEnabled(false);
    _scrollRect->Viewport().SetActive(false);
    _strip->BuildHeroStrip(_stripHeroes, locked, profile);
    SelectOnLanding(profile);
}

// Runs after each rebuild from a profile and picks at most one selection, in order of urgency: a
// queued rescue upgrade, then a hero just activated, then the first hero, once. When none applies
// the page is left alone, so a change of sort order does not throw the player back to the first
// hero.
void HeroCollectionScreen::SelectOnLanding(const PlayerProfile& profile) {
    if (const auto rescue = DefeatRescueHandoff::TryTakeUpgrade(profile)) {
        // Counts as the landing, so a later refresh does not jump from the rescued hero to the
        // first one.
        _landedOnStrongest = true;
        SelectStripHeroByName(rescue->heroName);
        StartRoutine(DefeatRescueHandoff::OpenUpgradeNextFrame(*rescue));
    } else if (!_pendingHeroNameToSelect.empty()) {
        SelectStripHeroByName(std::exchange(_pendingHeroNameToSelect, {}));
    } else if (!_landedOnStrongest && !_stripHeroes.empty()) {
        _landedOnStrongest = true;
        SelectStripHero(0);
    }
}

void HeroCollectionScreen::SelectStripHero(int index) {
    HeroDetailPanel* panel = HeroDetailPanel::Instance();
    if (panel && index >= 0 && index < Count(_stripHeroes)) panel->Show(_stripHeroes[index]);
}

void HeroCollectionScreen::SelectStripHeroByName(const std::string& heroName) {
    if (heroName.empty()) return;
    const OwnedHero* hero =
        FindIf(_stripHeroes, [&](const OwnedHero& each) { return each.data->heroName == heroName; });
    // FindIf gives a pointer into the vector, so the subtraction yields the index. An unknown name
    // falls back to 0, which SelectStripHero ignores when the list is empty.
    SelectStripHero(hero ? static_cast<int>(hero - _stripHeroes.data()) : 0);
    if (hero) _strip->EnsureVisible(_strip->TileOf(hero->data->name));
}

void HeroCollectionScreen::EnsureListWidened() {
    const float width = _scrollRect->Viewport().Size().x;
    // Before layout the viewport has no real width. Returning without setting the flag lets a
    // later refresh try again.
    if (_listWidened || width <= 1) return;
    _listWidened = true;
    GridOptions& grid = _gridContainer.With<GridLayout>().Edit();
    const int columns = grid.columns > 0 ? grid.columns : 4;
    // Shares out what padding and gaps leave. A width of 1000 with 20 of padding, gaps of 10 and 4
    // columns gives (1000 - 20 - 30) / 4 = 237.5, and a 200 by 300 cell then becomes 237.5 by
    // 356.25, keeping its shape.
    const float cellWidth = (width - grid.padding.Total().x - grid.spacing.x * (columns - 1)) / columns;
    grid.cell = {cellWidth, grid.cell.y / std::max(1.0f, grid.cell.x) * cellWidth};
}

HeroCard& HeroCollectionScreen::SpawnCard() {
    HeroCard& card = _gridContainer.Add("HeroCard").With<HeroCard>();
    _spawnedCards.emplace_back(&card);
    return card;
}

void HeroCollectionScreen::RequestRefresh() {
    if (IsActiveAndEnabled()) {
        StartRoutine(RefreshGridNextFrame());
    } else {
        _refreshPendingOnEnable = true;
    }
}

Routine HeroCollectionScreen::RefreshGridNextFrame() {
    co_await NextFrame();
    try {
        RefreshGrid();
    } catch (const std::exception& fault) {
        // A failed rebuild is logged here instead of escaping from the routine.
        Log::Error("[HeroCollection] RefreshGrid after activate FAILED: {}", fault.what());
    }
}

void HeroCollectionScreen::OnActivateHeroRequested(const HeroData* hero) {
    if (hero) Activate(hero);
}

Task<> HeroCollectionScreen::Activate(const HeroData* hero) {
    const bool activated = co_await Widget(this).With<HeroActivation>().ActivateAsync(
        hero, [this, hero](bool inFlight, const char* label) {
            // The screen may be destroyed while the request is running, so both this callback and
            // the code after the wait check that it is alive.
            if (IsAlive()) SetActivationFeedback(hero, inFlight, label);
        });
    if (!activated || !IsAlive()) co_return;
    // The hero is not in _stripHeroes until the list is rebuilt, so its name is stored for
    // SelectOnLanding instead of being selected now.
    _pendingHeroNameToSelect = hero->heroName;
    _landedOnStrongest = true;
    RequestRefresh();
}

void HeroCollectionScreen::SetActivationFeedback(const HeroData* target, bool inFlight,
                                                 const std::string& pendingLabel) {
    for (const Ref<HeroCard>& card : _spawnedCards) card->SetActivationRequestState(target, inFlight, pendingLabel);
}

}  // namespace qv
