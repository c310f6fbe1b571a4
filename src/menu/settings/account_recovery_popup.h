// Protects a guest account with an e-mail address, signs in to a protected one, or resets a forgotten password.
// Protecting and the reset each take a second step, in which the player types the code that the service mailed to the
// address. It exists at most once and outlives scene loads.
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
    // Within PROTECT and RECOVER: the address first, then the code mailed to it.
    enum class Step { Address, Code };
    static constexpr float FrameWidth = 1120;
    static constexpr float FrameHeight = 720;

    // A popup that is open keeps its tab.
    static void Show(ModeOverride start = ModeOverride::Default);
    // For a device whose link a reset of the account's password cut: SIGN IN, saying why.
    static void ShowForCutDevice();

private:
    void Build();
    void SetMode(Mode mode);
    // The code's step for the address that the service mailed to.
    void AskForCode(const std::string& email);
    Task<> Submit();
    // True when the game must now restart for another account.
    bool ShowResult(const AccountRecoveryResult& result);
    void ShowFeedback(const std::string& message, bool isError);
    void SetBusy(bool busy);
    void Close();

    Ref<InputField> _emailInput;
    Ref<InputField> _passwordInput;
    Ref<InputField> _codeInput;
    Widget _description;
    Widget _feedback;
    Widget _actionButton;
    std::array<Widget, 3> _tabs;
    Mode _mode = Mode::Protect;
    Step _step = Step::Address;
    std::string _mailedTo;  // the address of the code's step
    bool _busy = false;     // while it is, the popup can neither close nor change its tab
};

}  // namespace qv
