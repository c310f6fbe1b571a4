// One slot of the squad row (template "PartySlot"): empty, or a hero in the frame of its rarity.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

struct OwnedHero;

class PartySlotUI : public Component, public ClickHandler {
public:
    Widget emptyState;
    Widget filledState;
    Ref<Image> groundImage;
    Ref<Image> portraitImage;
    Ref<Image> borderImage;
    Ref<Image> borderDecoLeft;
    Ref<Image> borderDecoRight;
    Ref<Text> heroNameText;
    Ref<Text> heroDescText;
    Ref<Button> deleteButton;
    Widget leaderCrown;
    QV_RECORD(emptyState, filledState, groundImage, portraitImage, borderImage, borderDecoLeft, borderDecoRight,
              heroNameText, heroDescText, deleteButton, leaderCrown)

    Action OnSlotTapped;
    Action OnDeleteTapped;

    // Null shows the empty state.
    void SetHero(const OwnedHero* hero, std::string_view slotLabel, bool isLeader);
    void PlayHeroAddedFeedback();

    void OnPointerClick(const PointerEvent& event) override;

private:
    void OnCreate() override;
    Routine HeroAddedFeedbackRoutine();

    RoutineHandle _heroAddedFeedbackRoutine;
};

}  // namespace qv
