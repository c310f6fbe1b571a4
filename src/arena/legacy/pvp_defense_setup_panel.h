// The older arena screen's defence setup: three slots filled from the owned heroes the arena supports, saved through
// the ladder client. A save whose account changed while it waited is not applied; the selection is reloaded.
#pragma once

#include <string>
#include <vector>

#include "core/enums.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv {

struct PlayerProfile;

namespace legacy {

class PvPScreenController;

class PvPDefenseSetupPanel : public Component {
public:
    std::vector<Ref<Image>> selectedSlotPortraits;
    std::vector<Ref<Button>> selectedSlotRemoveButtons;
    Widget heroPoolContainer;
    std::string heroPoolItemPrefab;
    Ref<Button> closeButton, saveButton;
    QV_RECORD(selectedSlotPortraits, selectedSlotRemoveButtons, heroPoolContainer, heroPoolItemPrefab, closeButton,
              saveButton)
    QV_ACTIONS(Close)

    void ToggleHero(const std::string& heroId);
    void RemoveSlot(int idx);
    Task<> SaveAndClose();
    void Close();
    static Color GetRarityColor(Rarity rarity);

    const std::vector<std::string>& Selection() const { return _selectedHeroIds; }

private:
    void OnCreate() override;
    void OnEnable() override;

    void LoadSelection(const PlayerProfile* profile, bool showUnsupported);
    void RefreshSlots();
    void RefreshPool();
    void SetSaveFeedback(bool saving);
    bool RefusedWhileSaving();

    Ref<PvPScreenController> _parent;
    std::vector<std::string> _selectedHeroIds;
    Ref<Text> _saveButtonLabel;
    std::string _saveButtonIdleLabel = "SAVE";
    bool _saveInFlight = false;
};

}  // namespace legacy
}  // namespace qv
