// The panel in which the player picks the three heroes that defend their arena rank, built in code over any screen.
#pragma once

#include <string>
#include <vector>

#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv {

class ArenaDefensePanel : public Component {
public:
    static void Show(Action onSaved);

    void Close();
    void ToggleHero(const std::string& heroId);
    void RemoveSlot(int index);
    void SaveAndClose();

private:
    void Build();
    void BuildSlot(Widget panel, int index);
    void RefreshSlots();
    void RefreshPool();
    void SetSaveFeedback(bool saving);
    // Why the team cannot be saved as it stands, or the empty text.
    std::string SaveRefusal() const;
    Task<> Save(std::vector<std::string> team);

    Action _onSaved;
    std::vector<std::string> _selected;
    bool _saveInFlight = false;
    Widget _poolContent;
    std::vector<Widget> _slots;
    Ref<Text> _selectionCounter;
    Ref<Text> _teamPowerText;
    Widget _saveButton;
};

}  // namespace qv
