// The one-time lesson of the squad screen: once Dedadev has joined, a coachmark points at an empty squad slot, and the
// battle waits, until he is put into it.
#pragma once

#include <array>
#include <memory>

#include "engine/scene/component.h"
#include "prep/squad/squad_selection.h"

namespace qv {

class HeroPickerPopup;
class PartySlotUI;

class SquadLesson : public Component {
public:
    using Slots = std::array<Ref<PartySlotUI>, SquadSelection::kSlotCount>;

    SquadLesson(std::shared_ptr<const SquadSelection> squad, Slots slots, Ref<HeroPickerPopup> picker);

    bool IsDedadevLessonTeachable() const;
    void RestartDedadevSquadTutorial();

    // False, with a nudge, when the lesson wants another slot tapped.
    bool AllowsSlotTap(int slot);
    // The hero that the picker for this slot should feature; empty for none.
    std::string FeatureHeroFor(int slot);
    // True when this pick has completed the lesson.
    bool OnHeroPicked(int slot, const std::string& heroId);
    void TrackDismissed(std::string_view reason) const;

private:
    void OnDisable() override;
    void OnDestroy() override;

    bool IsDedadevTutorialContextEligible() const;
    bool DedadevIsSelected() const;
    // Completes a lesson that has nothing left to teach.
    bool CanShowDedadevSquadTutorial();
    void CompleteDedadevSquadTutorial(std::string_view reason);
    Routine ShowCoachmark();

    std::shared_ptr<const SquadSelection> _squad;
    Slots _slots;
    Ref<HeroPickerPopup> _picker;
    int _dedadevTutorialSlot = -1;
    bool _dedadevTutorialShown = false;
    RoutineHandle _dedadevTutorialRoutine;
};

}  // namespace qv
