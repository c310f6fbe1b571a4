/*
 * Lists the owned heroes as cards and reports the tapped one through a callback. Show copies what
 * it needs from the squad, and RebuildList draws from those copies, also after a change of sort
 * key, so a changed squad needs a new Show. Pick calls back and then hides; Hide drops the
 * callback and the featured hero.
 */
#include "prep/squad/hero_picker_popup.h"

#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "engine/ui/ui.h"
#include "heroes/hero_unlock_popup.h"
#include "prep/battle_choice.h"
#include "prep/squad/hero_picker_card.h"
#include "prep/squad/hero_sort_util.h"
#include "tutorial/dedadev_squad_coachmark.h"
#include "tutorial/dedadev_squad_tutorial.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/back_key.h"

namespace qv {

QV_COMPONENT(HeroPickerPopup);

void HeroPickerPopup::OnCreate() {
    closeButton->SetHandler(this, &HeroPickerPopup::Hide);
    BackKey::Join(this, [this] { Hide(); });
    const Widget scroll = list;
    HeroSortUtil::BuildBar(scroll.Parent(), [this] { RebuildList(); });
    scroll.Stretch({0, HeroSortUtil::BarHeight + 10, 0, 0});
}

void HeroPickerPopup::Show(const SquadSelection& squad, int slotIndex, std::function<void(const std::string&)> onPicked,
                           std::string featuredHeroName) {
    Log::Info("[HeroPickerPopup] Show called: ownedHeroes={} cardPrefab={} listContent={}", squad.Roster().size(),
              BoolText(!cardPrefab.empty()), BoolText(list->Content()));
    _onPicked = std::move(onPicked);
    _featuredHeroName = std::move(featuredHeroName);
    _alreadySelected = squad.FilledSlotIds();
    _heroes = squad.Roster();
    titleText->SetText(slotIndex == SquadSelection::kLeaderSlot ? "SELECT LEADER" : "SELECT SQUAD HERO");
    Widget(this).Active(true).ToFront();
    RebuildList();
}

void HeroPickerPopup::Hide() {
    // Read before the name is cleared below. A pick ends here too, so the notice goes out only if
    // the tutorial is still pending after the pick's callback.
    const bool notify = !_featuredHeroName.empty() && DedadevSquadTutorial::IsPending();
    DedadevSquadCoachmark::Hide();
    TutorialPopup::HideIfSequenceStartsWith("dedadev_squad_picker", "handoff");
    Widget(this).Hidden();
    _onPicked = {};
    _featuredHeroName.clear();
    _featuredCard = {};
    // Last, so that a handler which opens the popup again does not have its new state cleared.
    if (notify && OnFeaturedTutorialClosed) OnFeaturedTutorialClosed();
}

bool HeroPickerPopup::IsFeatured(const OwnedHero& hero) const {
    return EqualsIgnoreCase(hero.data->heroName, _featuredHeroName);
}

// The last pass weighs most: featured hero, then boss matchup, then the chosen sort. The stable
// sort leaves the others in the order they had.
void HeroPickerPopup::OrderHeroes() {
    HeroSortUtil::Sort(_heroes);
    if (const auto boss = BattleChoice::BossElement()) HeroSortUtil::PrioritizeBossMatchups(_heroes, *boss);
    StableSort(_heroes, [this](const OwnedHero& a, const OwnedHero& b) { return IsFeatured(a) && !IsFeatured(b); });
}

void HeroPickerPopup::RebuildList() {
    const Widget content = list->Content();
    content->DestroyChildren();
    _featuredCard = {};
    OrderHeroes();
    for (const OwnedHero& hero : _heroes) {
        const std::string& name = hero.data->heroName;
        const bool already = Contains(_alreadySelected, name);
        // A hero already in the squad is never featured: its card cannot be tapped, and a featured
        // card blocks the others, so no pick would be possible.
        const bool featured = !already && IsFeatured(hero);
        const Widget card = content.AddTemplate(cardPrefab).Named("Card_" + name);
        // The name is captured by copy, because the next sort moves the heroes it refers to.
        card.With<HeroPickerCard>().Setup(hero, already, [this, name, featured] { Pick(name, featured); }, featured);
        if (featured) _featuredCard = card;
    }
    list->ScrollToStart();

    if (!_featuredHeroName.empty()) {
        DedadevSquadCoachmark::Hide();
        RestartRoutine(_featuredTutorialRoutine, ShowFeaturedTutorialRoutine());
    }
    Log::Info("[HeroPickerPopup] Spawned {} cards", _heroes.size());
}

void HeroPickerPopup::Pick(const std::string& heroName, bool featured) {
    if (_featuredCard && !featured) return DedadevSquadCoachmark::Nudge();
    if (_onPicked) _onPicked(heroName);
    Hide();
}

Routine HeroPickerPopup::ShowFeaturedTutorialRoutine() {
    co_await Frames(2);
    co_await Until([] { return !TutorialPopup::IsShowing() && !HeroUnlockPopup::IsOpen(); });
    // Checked again after the waits, as the tutorial may have ended meanwhile.
    if (DedadevSquadTutorial::IsPending() && _featuredCard) {
        DedadevSquadCoachmark::Show(_featuredCard, "Dedadev unlocked", "Select Dedadev to add him to a squad slot.");
    }
}

}  // namespace qv
