/*
 * Asks for the account's password and passes it on to the deletion. Show creates the dialog, or
 * raises the one that is open, and Build lays out its controls. The delete button and the password
 * field's submit event both lead to Submit, which checks what it can by itself, locks the dialog
 * and waits for AccountReset. A refusal unlocks it with a message, whereas a successful deletion
 * leaves it locked for the restart. While it is locked, neither Submit nor Close does anything.
 */
#include "menu/settings/delete_account_dialog.h"

#include "app/account_reset.h"
#include "menu/settings/account_change.h"
#include "ui/common/back_key.h"
#include "ui/common/localization_manager.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/popup_frame.h"

namespace qv {
namespace {

using LocalizationManager::Get;

constexpr int kSortingOrder = 32060;
constexpr Color kErrorColor{1, 0.48f, 0.44f, 1};
// Also the colour of the description. ShowFeedback uses it for every message that is not an error.
constexpr Color kWorkingColor{0.88f, 0.89f, 0.94f, 1};

Widget AddButton(const Widget& row, std::string_view name, const std::string& label, const char* face) {
    return row.Add(name).Preferred({330, 92}).Sliced(face).Label(label, {.size = 30, .bold = true});
}

}  // namespace

// Translates the three refusals that the player can act on. For others the empty result tells the
// caller to use a general text, as Submit does with "privacy.delete_failed".
std::string DeleteAccountDialog::RefusalText(const std::string& refusal) {
    if (refusal == "wrong_password") return Get("privacy.delete_wrong_password");
    if (refusal == "too_many_attempts") return Get("privacy.delete_too_many_attempts");
    if (refusal == "password_required") return Get("privacy.delete_password_required");
    return {};
}

void DeleteAccountDialog::Show(std::function<void()> onEnded) {
    if (Instance()) {
        // The dialog already open keeps its own callback; the onEnded of this call is dropped and
        // will not run.
        Widget(Instance()).ToFront();
        return;
    }
    DeleteAccountDialog& dialog = EnsureInstance("DeleteAccountDialog");
    OverlayRegistry::Join(dialog, OverlayKind::ConfirmPopup);
    // Set before Build, so that it is in place once the controls that call Close exist.
    dialog._onEnded = std::move(onEnded);
    dialog.Build();
}

void DeleteAccountDialog::Build() {
    const Widget root = Widget(this).Canvas(kSortingOrder);
    root.Add("Dimmer").Stretch().Image(kBlack.WithAlpha(0.82f)).TapArea(this, &DeleteAccountDialog::Close);
    const Widget frame = PopupFrame::Dress(root.Add("Frame").Centered({FrameWidth, FrameHeight}));
    PopupFrame::TitleBand(frame, Get("privacy.delete_title"), 620).Named("Title");
    // Kept in a member, as the cancel button is, so that SetBusy can disable it during the
    // deletion.
    _closeButton = PopupFrame::CloseButton(frame, [this] { Close(); });
    frame.Add("Description")
        .Top({900, 110}, {0, -130})
        .Text(Get("privacy.delete_password_body"), {.size = 27, .color = kWorkingColor, .minSize = 20});
    _passwordInput = frame.Add("PasswordInput")
                         .Top({790, 78}, {0, -262})
                         .Sliced("ui/inset")
                         .InputField({.placeholder = Get("privacy.delete_password_hint"),
                                      .limit = 100,
                                      .content = InputContent::Password,
                                      .style = {.size = 27, .align = Align::Left},
                                      .placeholderColor = {0.64f, 0.62f, 0.7f, 1},
                                      .padding = {26, 8}});
    _feedback = frame.Add("Feedback").Top({900, 60}, {0, -360}).Text("", {.size = 24, .minSize = 18, .literal = true});
    const Widget buttons = frame.Add("ButtonRow").Bottom({900, 110}, {0, 50}).Row({.spacing = 40});
    _cancelButton = AddButton(buttons, "CancelButton", Get("common.cancel"), "ui/button_bluegray")
                        .Button(this, &DeleteAccountDialog::Close);
    _deleteButton = AddButton(buttons, "DeleteButton", Get("privacy.delete_confirm"), "ui/button_red")
                        .Button(this, &DeleteAccountDialog::Submit);
    BackKey::Join(this, [this] { Close(); });
    BackKey::Hold(this, [this] { return _busy; });
    // Lets the player send the password from the keyboard. It may come together with a tap on the
    // button; the _busy test in Submit lets one through.
    _passwordInput->OnSubmit().Subscribe(this, [this] { Submit(); });
    // The player can type at once, without tapping the field first.
    _passwordInput->Focus();
}

// The password goes with this deletion only; nothing of it stays behind, whatever the deletion came to.
Task<> DeleteAccountDialog::Submit() {
    if (_busy) co_return;
    if (!AccountChange::RecoveryBackend()) co_return ShowFeedback(Get("account.unavailable"), true);
    const std::string password = _passwordInput->GetText();
    // An empty password is answered here with the same text as the service's "password_required",
    // without sending a request.
    if (password.empty()) co_return ShowFeedback(Get("privacy.delete_password_required"), true);
    // Last of the checks because it does more than test: when it holds the deletion back, it also
    // starts the recovery of the purchase. A missing backend or password is therefore reported
    // without starting one.
    if (AccountChange::MustWaitForEconomy()) co_return ShowFeedback(Get("privacy.delete_wait_economy"), true);
    SetBusy(true);
    ShowFeedback(Get("privacy.deleting"), false);
    const AccountDeletionResult deletion = co_await AccountReset::WipeAndRestartAsync(password);
    // After a deletion the game restarts, so the dialog stays locked and shows nothing more.
    // IsAlive covers a dialog that was destroyed during the wait, whose widgets must not be used.
    if (deletion.deleted || !IsAlive()) co_return;
    SetBusy(false);
    _passwordInput->SetText("");
    const std::string refusal = RefusalText(deletion.refusal);
    // "wrong_password" gets its own text, while a reason that RefusalText does not know gets the
    // general one.
    ShowFeedback(refusal.empty() ? Get("privacy.delete_failed") : refusal, true);
}

void DeleteAccountDialog::ShowFeedback(const std::string& message, bool isError) {
    _feedback.SetText(message).Tint(isError ? kErrorColor : kWorkingColor);
}

void DeleteAccountDialog::SetBusy(bool busy) {
    _busy = busy;
    // Covers the three buttons and the field. The dimmer is not among them, so a tap on it still
    // reaches Close, which the _busy test there turns away.
    for (const Widget& control : {_deleteButton, _cancelButton, _closeButton, Widget(_passwordInput)})
        control.Interactable(!busy);
}

void DeleteAccountDialog::Close() {
    // A close in the middle of a deletion would run onEnded as if the account had been kept.
    if (_busy) return;
    // Runs while the dialog still exists, so Instance() still finds it inside the callback. The
    // test is needed because Show may be called without one, and calling an empty std::function
    // throws.
    if (_onEnded) _onEnded();
    Widget(this).Destroy();
}

}  // namespace qv
