/*
 * Moves the Dedadev lesson from coachmark to completion as the squad changes.
 * RestartDedadevSquadTutorial starts a routine that waits until no popup is in the way and then
 * marks the first empty slot. A tap goes through AllowsSlotTap, FeatureHeroFor records the slot
 * that the picker is opened for, and OnHeroPicked accepts the hero only in that recorded slot, so
 * the three belong in this order. The squad is shared with its owner, and this class never changes
 * the slots.
 */
#include "prep/squad/squad_lesson.h"

#include "base/collections.h"
#include "engine/scene/scenes.h"
#include "heroes/hero_unlock_popup.h"
#include "prep/battle_choice.h"
#include "prep/squad/hero_picker_popup.h"
#include "prep/squad/party_slot_ui.h"
#include "tutorial/dedadev_squad_coachmark.h"
#include "tutorial/dedadev_squad_tutorial.h"
#include "tutorial/tutorial_popup.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

namespace Lesson = DedadevSquadTutorial;

// Closing by prefix leaves the popups of other tutorials alone.
constexpr std::string_view kSequencePrefix = "dedadev_squad_";

}  // namespace

SquadLesson::SquadLesson(std::shared_ptr<const SquadSelection> squad, Slots slots, Ref<HeroPickerPopup> picker)
    : _squad(std::move(squad)), _slots(std::move(slots)), _picker(std::move(picker)) {}

void SquadLesson::OnDisable() { DedadevSquadCoachmark::Hide(); }

void SquadLesson::OnDestroy() { TutorialPopup::HideIfSequenceStartsWith(kSequencePrefix, "screen_closed"); }

// The search covers only the roster that this battle admits, so a hero left out of it makes the
// lesson wait for another battle.
bool SquadLesson::IsDedadevTutorialContextEligible() const {
    return !TutorialState::IsActive() && BattleChoice::IsCampaignStage() && _squad->FindHeroById(Lesson::HeroName);
}

bool SquadLesson::DedadevIsSelected() const { return AnyOf(_squad->slots, Lesson::IsDedadev); }

bool SquadLesson::IsDedadevLessonTeachable() const {
    // Slot 0 is not offered: the first empty slot is 1, 2 or -1 for none.
    return Lesson::IsPending() && IsDedadevTutorialContextEligible() && !DedadevIsSelected() &&
           _squad->FirstEmptySquadSlot() > 0;
}

// More than a question: a pending lesson in a suitable battle is completed here if he is already
// in the squad or no slot is free.
bool SquadLesson::CanShowDedadevSquadTutorial() {
    if (!Lesson::IsPending() || !IsDedadevTutorialContextEligible()) return false;
    if (IsDedadevLessonTeachable()) return true;
    CompleteDedadevSquadTutorial(DedadevIsSelected() ? "dedadev_already_selected" : "squad_already_full");
    return false;
}

void SquadLesson::CompleteDedadevSquadTutorial(std::string_view reason) {
    Lesson::Complete();
    // Reports the slot and resets it to -1 in one step.
    Lesson::TrackStep("completed", std::exchange(_dedadevTutorialSlot, -1), reason);
    DedadevSquadCoachmark::Hide();
    TutorialPopup::HideIfSequenceStartsWith(kSequencePrefix, "goal_met");
}

void SquadLesson::RestartDedadevSquadTutorial() {
    DedadevSquadCoachmark::Hide();
    if (IsActiveAndEnabled() && Lesson::IsPending()) RestartRoutine(_dedadevTutorialRoutine, ShowCoachmark());
}

Routine SquadLesson::ShowCoachmark() {
    co_await Frames(2);
    if (!CanShowDedadevSquadTutorial()) co_return;
    co_await Until([this] { return !TutorialPopup::IsShowing() && !HeroUnlockPopup::IsOpen() && !_picker->IsOpen(); });
    // The wait may have been long, and the squad or the battle may have changed meanwhile.
    if (!CanShowDedadevSquadTutorial()) co_return;

    // The check above has passed, so this is 1 or 2 and a valid index into the slots.
    _dedadevTutorialSlot = _squad->FirstEmptySquadSlot();
    // The leader's ability stands beside the slot, and the player is reading it too.
    DedadevSquadCoachmark::Show(_slots[_dedadevTutorialSlot]->emptyState, "Dedadev unlocked",
                                "Tap an empty squad slot to add Dedadev.", {Widget(Scenes::Find("LeaderCardHolder"))});
    _dedadevTutorialShown = true;
    Lesson::TrackStep("shown", _dedadevTutorialSlot);
}

bool SquadLesson::AllowsSlotTap(int slot) {
    if (!IsDedadevLessonTeachable()) return true;
    // The leader slot counts as not empty here. With only a leader chosen, a tap on slot 0 is
    // refused and nudged, while slots 1 and 2 both open.
    if (!_squad->IsSquadSlotEmpty(slot)) {
        _dedadevTutorialSlot = _squad->FirstEmptySquadSlot();
        DedadevSquadCoachmark::Nudge();
        return false;
    }
    DedadevSquadCoachmark::Hide();
    Lesson::TrackStep("slot_opened", slot);
    return true;
}

std::string SquadLesson::FeatureHeroFor(int slot) {
    if (!IsDedadevLessonTeachable() || !_squad->IsSquadSlotEmpty(slot)) return {};
    _dedadevTutorialSlot = slot;
    return Lesson::HeroName;
}

bool SquadLesson::OnHeroPicked(int slot, const std::string& heroId) {
    if (!Lesson::IsPending() || !Lesson::IsDedadev(heroId) || slot != _dedadevTutorialSlot) return false;
    Lesson::TrackStep("picked", slot);
    // Saves what the slots hold now, so the caller must put the hero into the slot before
    // reporting the pick.
    _squad->StoreParty();
    CompleteDedadevSquadTutorial("dedadev_picked");
    return true;
}

void SquadLesson::TrackDismissed(std::string_view reason) const {
    // Nothing is tracked for a lesson that was not shown or is already complete.
    if (_dedadevTutorialShown && Lesson::IsPending()) Lesson::TrackStep("dismissed", _dedadevTutorialSlot, reason);
}

}  // namespace qv
