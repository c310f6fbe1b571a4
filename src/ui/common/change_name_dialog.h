// The dialog in which the player chooses a display name. It exists at most once and outlives scene loads.
#pragma once

#include <string>

#include "engine/scene/singleton.h"
#include "engine/ui/widget.h"

namespace qv {

class ChangeNameDialog : public Singleton<ChangeNameDialog> {
public:
    static constexpr float FRAME_W = 1080;
    static constexpr float FRAME_H = 720;
    static constexpr float CHANGE_NAME_FONT_SIZE = 42;

    // Answers the open dialog, unchanged, when there is one.
    static Ref<ChangeNameDialog> Show(Action onClosed = {});

private:
    void Build();
    void OnNameEdited();
    // Answers what is wrong with the typed name, when the player should be told.
    std::string RefreshSaveButton();
    void SetBusy(bool busy);
    Task<> Submit(std::string name);
    void ShowFailure(const std::string& message);
    void ShowSuggestions(const std::string& takenName);
    void PickSuggestion(const std::string& name);
    void Close();

    Action _onClosed;
    Ref<InputField> _input;
    Widget _errorLabel;
    Widget _saveButton;
    Widget _suggestionsRow;
    bool _busy = false;
};

}  // namespace qv
