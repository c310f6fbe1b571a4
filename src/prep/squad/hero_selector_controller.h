// The scene "HeroSelect": a leader and two squad heroes are chosen for the battle that an earlier screen selected.
#pragma once

#include <memory>

#include "engine/async/task.h"
#include "engine/ui/widget.h"
#include "prep/squad/battle_launcher.h"
#include "prep/squad/hero_picker_popup.h"
#include "prep/squad/party_slot_ui.h"
#include "prep/squad/squad_header.h"
#include "prep/squad/squad_lesson.h"

namespace qv {

// Owns the party and passes it to the launcher, the lesson and the picker; the widgets only show
// it. The scene file supplies the recorded widgets, while launcher and lesson are added in
// OnCreate.
class HeroSelectorController : public Component {
public:
    static constexpr float SlotRowScale = 1.5f;

    Ref<Text> titleText;
    Ref<SquadHeader> header;
    Ref<PartySlotUI> leaderSlot;
    Ref<PartySlotUI> squadSlot1;
    Ref<PartySlotUI> squadSlot2;
    Widget leaderCardHolder;
    Ref<HeroPickerPopup> heroPicker;
    Ref<Button> battleButton;
    Ref<Text> battleButtonText;
    Ref<Button> cancelButton;
    Ref<Button> homeButton;
    QV_RECORD(titleText, header, leaderSlot, squadSlot1, squadSlot2, leaderCardHolder, heroPicker, battleButton,
              battleButtonText, cancelButton, homeButton)

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnDisable() override;
    void Update() override;

    // The order is that of the slot numbers, which index this list directly: leaderSlot must stand
    // at kLeaderSlot.
    SquadLesson::Slots Slots() const { return {leaderSlot, squadSlot1, squadSlot2}; }
    void WireControls();
    void ShowChosenBattle();
    Task<> FilterRaidUsedHeroesAsync();
    void OnPendingHeroUnlockChanged();
    Routine RefreshOwnership();

    void OpenPickerForSlot(int slot);
    void ShowPicker();
    void OnHeroPickedFromPopup(const std::string& heroId);
    void UnequipSlot(int slot);
    void RefreshDisplay();
    void RefreshLeaderAbilityCard();

    void OnBattleClicked();
    bool MayLeave() const;
    void OnCancelClicked();
    void OnHomeClicked();

    // Shared, because the lesson and the locked battle button's callback hold it too.
    std::shared_ptr<SquadSelection> _squad = std::make_shared<SquadSelection>();
    Ref<BattleLauncher> _launcher;
    Ref<SquadLesson> _lesson;
    // The slot a pick is for, or -1. Closing the picker without a pick leaves it set, so
    // RefreshOwnership also asks whether the picker is open.
    int _activePickerSlot = -1;
    // Stays 0 until a toast is shown.
    int _arenaRefusalToast = 0;
    RoutineHandle _dedadevOwnershipRefreshRoutine;
};

}  // namespace qv
