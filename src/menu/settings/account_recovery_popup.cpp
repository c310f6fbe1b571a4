/*
 * Builds the popup in code and runs its three tabs as a small state machine, held in _mode, _step
 * and _busy. Submit checks the state, sets _busy, hands copies of the typed texts to Request and
 * passes the answer to ShowResult, which moves on to the code step, returns to SIGN IN or says
 * that the game must restart. SetMode and AskForCode decide which fields are on view. SetMode and
 * Close do nothing while _busy is set, so the flag has to be cleared before either is called.
 */
#include "menu/settings/account_recovery_popup.h"

#include "app/game_services.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "menu/settings/account_change.h"
#include "ui/common/back_key.h"
#include "ui/common/localization_manager.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/popup_frame.h"

namespace qv {
namespace {

using LocalizationManager::Get;
using Mode = AccountRecoveryPopup::Mode;

constexpr int kSortingOrder = 32060;
// Higher than kSortingOrder. ShowForCutDevice applies it after Build has set the lower one.
constexpr int kOverStartupPause = 32650;
constexpr Color kErrorColor{1, 0.48f, 0.44f, 1};
constexpr Color kSuccessColor{0.48f, 0.92f, 0.62f, 1};

// The localization keys of one tab: its caption, the description above the fields and the text of
// the action button in the address step. The texts of the code step are chosen in AskForCode.
struct TabKeys {
    const char* tab;
    const char* body;
    const char* action;
};

// In the order of the modes.
constexpr TabKeys kTabs[] = {
    {"account.protect_tab", "account.protect_body", "account.protect_action"},
    {"account.sign_in_tab", "account.sign_in_body", "account.sign_in_action"},
    {"account.recover_tab", "account.recover_body", "account.recover_action"},
};

// After these the backend has dropped its sign-in already.
constexpr const char* kRestartCodes[] = {"DeviceLinkFailed", "DeviceLinkFailedRestartRequired",
                                         "SignInTimedOutRestartRequired"};

// Empty for an account that is not protected.
std::string ProtectedAs() {
    // No backend gives the empty string too, and SetMode then falls back on the tab's own body
    // text.
    const auto backend = AccountChange::RecoveryBackend();
    if (!backend || !backend->HasRecoveryEmail()) return {};
    return LocalizationManager::Format("account.protected_as", {backend->RecoveryEmail()});
}

Widget AddButton(const Widget& frame, std::string_view name, Vec2 size, Vec2 position, const std::string& label) {
    return frame.Add(name).Centered(size, position).Label(label, {.size = 27, .bold = true});
}

Widget AddField(const Widget& frame, const char* name, float y, const char* hintKey, int limit, InputContent content) {
    return frame.Add(name)
        .Centered({790, 78}, {0, y})
        .Sliced("ui/inset")
        .InputField({.placeholder = Get(hintKey),
                     .limit = limit,
                     .content = content,
                     .style = {.size = 27, .align = Align::Left},
                     .placeholderColor = {0.64f, 0.62f, 0.7f, 1},
                     .padding = {26, 8}});
}

// Copies of the fields' texts, taken before the request starts, so the request does not depend on
// the popup's widgets while it waits.
struct Typed {
    std::string email;
    std::string password;
    std::string code;
};

// Picks the backend call for the tab and step. The parameters are taken by value because a
// coroutine keeps its own copies across a wait; the shared pointer likewise keeps the backend
// alive until the answer is there.
Task<AccountRecoveryResult> Request(std::shared_ptr<IAccountRecoveryBackend> backend, Mode mode, bool codeStep,
                                    Typed typed) {
    try {
        if (mode == Mode::Protect && codeStep)
            co_return co_await backend->ConfirmRecoveryEmail(typed.email, typed.code);
        if (mode == Mode::Protect) co_return co_await backend->LinkRecoveryEmail(typed.email, typed.password);
        if (mode == Mode::SignIn) co_return co_await backend->SignInWithEmail(typed.email, typed.password);
        // Only the recover tab is left here: with a code it sets the new password, without one it
        // has the code mailed.
        if (codeStep) co_return co_await backend->ResetPassword(typed.email, typed.code, typed.password);
        co_return co_await backend->SendRecoveryEmail(typed.email);
    } catch (const std::exception& fault) {
        Log::Warning("[Account] Recovery action failed safely: {}", fault.what());
        // Turned into an ordinary failed result, so that Submit goes on to clear _busy. An
        // exception passing through would leave the popup locked and unable to close.
        co_return AccountRecoveryResult::Fail("UnexpectedFailure", Get("account.failed"));
    }
}

}  // namespace

void AccountRecoveryPopup::Show(ModeOverride start) {
    if (Instance()) {
        Widget(Instance()).ToFront();
        return;
    }
    AccountRecoveryPopup& popup = EnsureInstance("AccountRecoveryPopup");
    OverlayRegistry::Join(popup, OverlayKind::AccountRecoveryPopup);
    popup.Build();
    // After Build, which has already chosen a tab by itself; Default keeps that choice.
    if (start != ModeOverride::Default) popup.SetMode(start == ModeOverride::SignIn ? Mode::SignIn : Mode::Recover);
}

void AccountRecoveryPopup::ShowForCutDevice() {
    Show(ModeOverride::SignIn);
    AccountRecoveryPopup* popup = Instance();
    // Show may have found a popup that was already open with a request under way. That one keeps
    // its tab, its text and its place.
    if (!popup || popup->_busy) return;
    // Over the start's own pause, which waits behind it for a player who closes it.
    Widget(popup).Canvas(kOverStartupPause);
    // Needed although Show was given SignIn, because Show ignores its argument for a popup that is
    // already open. It also has to come before the next line, as it writes the description itself.
    popup->SetMode(Mode::SignIn);
    popup->_description.SetText(Get("account.device_link_cut"));
}

void AccountRecoveryPopup::Build() {
    const Widget root = Widget(this).Canvas(kSortingOrder);
    root.Add("Dimmer").Stretch().Image(kBlack.WithAlpha(0.82f)).TapArea(this, &AccountRecoveryPopup::Close);
    const Widget frame = PopupFrame::Dress(root.Add("Frame").Centered({FrameWidth, FrameHeight}));
    PopupFrame::TitleBand(frame, Get("account.title"), 720).Named("Title");
    PopupFrame::CloseButton(frame, [this] { Close(); });
    _description = frame.Add("Description")
                       .Centered({940, 64}, {0, 226})
                       .Text("", {.size = 25, .color = {0.88f, 0.89f, 0.94f, 1}, .literal = true});
    _feedback = frame.Add("Feedback").Centered({900, 64}, {0, -130}).Text("", {.size = 24, .literal = true});
    for (int i = 0; i < Count(_tabs); ++i) {
        // The tabs stand at x -300, 0 and 300. The index is turned straight into a Mode, so kTabs,
        // _tabs and the enum must keep the same order and length.
        _tabs[i] = AddButton(frame, fmt::format("Tab_{}", i), {270, 62}, {(i - 1) * 300, 155}, Get(kTabs[i].tab))
                       .Button("ui/button_dark", this, [this, i] { SetMode(static_cast<Mode>(i)); });
    }
    _emailInput = AddField(frame, "EmailInput", 62, "account.email", 254, InputContent::Email);
    _passwordInput = AddField(frame, "PasswordInput", -40, "account.password", 100, InputContent::Password);
    // Has the same place as the e-mail field, y 62; SetMode and AskForCode show one of the two and
    // hide the other.
    _codeInput = AddField(frame, "CodeInput", 62, "account.code", 8, InputContent::Alphanumeric);
    AddButton(frame, "CloseButton", {330, 92}, {-230, -250}, Get("common.close"))
        .Button("ui/button_bluegray", this, &AccountRecoveryPopup::Close);
    BackKey::Join(this, [this] { Close(); });
    BackKey::Hold(this, [this] { return _busy; });
    _actionButton = AddButton(frame, "ActionButton", {390, 92}, {200, -250}, "")
                        .Button("ui/button_green", this, &AccountRecoveryPopup::Submit);

    const auto backend = AccountChange::RecoveryBackend();
    if (backend) _emailInput->SetText(backend->RecoveryEmail());
    // An account that is protected already has no need of the first tab, so it starts on SIGN IN
    // with its address filled in above.
    SetMode(backend && backend->HasRecoveryEmail() ? Mode::SignIn : Mode::Protect);
}

void AccountRecoveryPopup::SetMode(Mode mode) {
    if (_busy) return;
    _mode = mode;
    // Changing the tab gives up a code step that was begun; coming back starts again from the
    // address.
    _step = Step::Address;
    const int index = static_cast<int>(mode);
    // Since this clears the last message, a caller that wants to show one must do so after
    // SetMode, as ShowResult does.
    _feedback.SetText("");
    Widget(_emailInput).Active(true);
    Widget(_codeInput).Active(false);
    Widget(_passwordInput).Active(mode != Mode::Recover);
    // Undoes the "new password" hint that AskForCode may have left in the field.
    _passwordInput->Placeholder()->SetText(Get("account.password"));
    for (int i = 0; i < Count(_tabs); ++i) _tabs[i].Sliced(i == index ? "ui/button_blue" : "ui/button_dark");
    // On the protect tab of a protected account the text names its address; otherwise ProtectedAs
    // is empty and the tab's body is used.
    _description.SetText(OrElse(mode == Mode::Protect ? ProtectedAs() : "", Get(kTabs[index].body)));
    _actionButton.SetText(Get(kTabs[index].action));
}

// The code takes the address's place; the reset asks for the new password below it.
void AccountRecoveryPopup::AskForCode(const std::string& email) {
    const bool reset = _mode == Mode::Recover;
    _step = Step::Code;
    // Kept apart from the hidden e-mail field, so that the code goes back with the very address it
    // was mailed to.
    _mailedTo = email;
    _codeInput->SetText("");
    Widget(_emailInput).Active(false);
    Widget(_codeInput).Active(true);
    // Confirming an address needs the code alone, while a reset needs the code and the new
    // password together.
    Widget(_passwordInput).Active(reset);
    _passwordInput->Placeholder()->SetText(Get("account.new_password"));
    _description.SetText(LocalizationManager::Format(reset ? "account.reset_body" : "account.confirm_body", {email}));
    _actionButton.SetText(Get(reset ? "account.reset_action" : "account.confirm_action"));
}

Task<> AccountRecoveryPopup::Submit() {
    if (_busy) co_return;
    const auto backend = AccountChange::RecoveryBackend();
    if (!backend) co_return ShowFeedback(Get("account.unavailable"), true);
    const bool codeStep = _step == Step::Code;
    // The account has its address already, so no request is sent and the player is told which one
    // it is.
    if (_mode == Mode::Protect && !codeStep && backend->HasRecoveryEmail())
        co_return ShowFeedback(ProtectedAs(), false);
    // Signing in is the one request here that moves to another account, so the other two tabs do
    // not wait for purchases.
    if (_mode == Mode::SignIn && AccountChange::MustWaitForEconomy()) {
        co_return ShowFeedback("A purchase is still being completed. Please wait before changing account.", true);
    }

    // Set before the first wait, so that a second tap during the request returns at the top.
    SetBusy(true);
    ShowFeedback(Get("account.working"), false);
    const AccountRecoveryResult result = co_await Request(
        backend, _mode, codeStep,
        {codeStep ? _mailedTo : _emailInput->GetText(), _passwordInput->GetText(), _codeInput->GetText()});
    // The popup may have been destroyed during the wait, so this is asked before its widgets are
    // used.
    if (!IsAlive()) co_return;
    // Before ShowResult, which may call SetMode, and that does nothing while busy.
    SetBusy(false);
    // An answer from a backend that is no longer the active one is dropped. That test comes first
    // because ShowResult changes what is on the screen.
    if (AccountChange::RecoveryBackend() != backend || !ShowResult(result)) co_return;

    // The backend has left the old account, so the popup must not be closed before the restart.
    SetBusy(true);
    // Leaves a frame between showing the result and closing the popup.
    co_await NextFrame();
    if (!IsAlive()) co_return;
    // Close refuses while busy, so the lock is lifted just before it.
    SetBusy(false);
    // Asked again because the backend may have changed during that frame, and the restart would
    // then belong to an account change that is over.
    if (AccountChange::RecoveryBackend() != backend) co_return;
    Close();
    GameServices::Instance()->RestartForAccountChange();
}

bool AccountRecoveryPopup::ShowResult(const AccountRecoveryResult& result) {
    // Both are copied first, because SetMode and AskForCode below overwrite the members. After a
    // confirmed address _mode is already SignIn when the message is chosen, while mode still says
    // Protect.
    const Mode mode = _mode;
    const bool codeStep = _step == Step::Code;
    if (!result.success) {
        ShowFeedback(OrElse(result.errorMessage, Get("account.failed")), true);
        // A failed sign-in with "DeviceLinkFailed" still needs the restart. With a code outside
        // the list the popup stays as it is for another try.
        return mode == Mode::SignIn && Contains(kRestartCodes, result.errorCode);
    }
    // Reached on success only; after a failure the typed password stays for the player to correct.
    _passwordInput->SetText("");
    if (mode == Mode::SignIn) {
        ShowFeedback(Get("account.sign_in_success"), false);
        return true;
    }
    if (!codeStep) {
        // The address in the answer comes first, and the typed one serves when the answer has
        // none.
        AskForCode(OrElse(result.email, _emailInput->GetText()));
        ShowFeedback(Get(mode == Mode::Protect ? "account.code_sent" : "account.recovery_sent"), false);
        return false;
    }
    // Protected, or a new password: either way the address now signs in.
    _emailInput->SetText(_mailedTo);
    SetMode(Mode::SignIn);
    ShowFeedback(Get(mode == Mode::Protect ? "account.protected_success" : "account.password_changed"), false);
    return false;
}

void AccountRecoveryPopup::ShowFeedback(const std::string& message, bool isError) {
    _feedback.SetText(message).Tint(isError ? kErrorColor : kSuccessColor);
}

// Locks the action button, the fields and the tabs. The close buttons and the dimmer stay
// tappable, but Close itself refuses while _busy is set.
void AccountRecoveryPopup::SetBusy(bool busy) {
    _busy = busy;
    for (const Widget& control : {_actionButton, Widget(_emailInput), Widget(_passwordInput), Widget(_codeInput)})
        control.Interactable(!busy);
    for (const Widget& tab : _tabs) tab.Interactable(!busy);
}

void AccountRecoveryPopup::Close() {
    if (!_busy) Widget(this).Destroy();
}

}  // namespace qv
