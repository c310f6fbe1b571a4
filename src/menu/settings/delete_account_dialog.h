// Deleting a protected account asks for its password: a session ticket alone, which a thief may hold, deletes only a
// guest. The dialog sends the deletion with the password typed, and stays open to say what was wrong until the player
// gets it right or cancels. It exists at most once and outlives scene loads.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/singleton.h"
#include "engine/ui/widget.h"

namespace qv {

class DeleteAccountDialog : public Singleton<DeleteAccountDialog> {
public:
    static constexpr float FrameWidth = 1040;
    static constexpr float FrameHeight = 640;

    // `onEnded` runs when it closes without a deletion (a deletion restarts the game instead).
    static void Show(std::function<void()> onEnded = {});

    // The text that tells the player why the service refused the deletion; empty when the password was not the cause.
    static std::string RefusalText(const std::string& refusal);

private:
    void Build();
    Task<> Submit();
    void ShowFeedback(const std::string& message, bool isError);
    void SetBusy(bool busy);
    void Close();

    std::function<void()> _onEnded;
    Ref<InputField> _passwordInput;
    Widget _feedback;
    Widget _deleteButton;
    Widget _cancelButton;
    Widget _closeButton;
    bool _busy = false;
};

}  // namespace qv
