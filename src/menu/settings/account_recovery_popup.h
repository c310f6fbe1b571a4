// Protects a guest account with an e-mail address, signs in to a protected one, or sends a password reset. It exists
// at most once and outlives scene loads.
#pragma once

#include <array>

#include "engine/scene/singleton.h"
#include "engine/ui/widget.h"

namespace qv {

struct AccountRecoveryResult;

class AccountRecoveryPopup : public Singleton<AccountRecoveryPopup> {
public:
    enum class Mode { Protect, SignIn, Recover };
    enum class ModeOverride { Default, SignIn, Recover };
    static constexpr float FrameWidth = 1120;
    static constexpr float FrameHeight = 720;

    // A popup that is open keeps its tab.
    static void Show(ModeOverride start = ModeOverride::Default);

private:
    void Build();
    void SetMode(Mode mode);
    Task<> Submit();
    // True when the game must now restart for another account.
    bool ShowResult(const AccountRecoveryResult& result);
    void ShowFeedback(const std::string& message, bool isError);
    void SetBusy(bool busy);
    void Close();

    Ref<InputField> _emailInput;
    Ref<InputField> _passwordInput;
    Widget _description;
    Widget _feedback;
    Widget _actionButton;
    std::array<Widget, 3> _tabs;
    Mode _mode = Mode::Protect;
    bool _busy = false;  // while it is, the popup can neither close nor change its tab
};

}  // namespace qv
