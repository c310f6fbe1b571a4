/*
 * Builds the name dialog, checks the text as it is typed and sends the chosen name to the backend.
 * The Save button, the submit key and a picked suggestion all lead to Submit, which waits for the
 * answer. Meanwhile _busy is the shared gate: edits, further submits and closing are ignored.
 * Failures pass through ShowFailure, which opens the gate again; success closes the dialog, and a
 * change of account during the wait destroys it.
 */
#include "ui/common/change_name_dialog.h"

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/display_name_utility.h"
#include "core/profile/player_profile.h"
#include "engine/ui/ui.h"
#include "ui/common/back_key.h"
#include "ui/common/locked_button.h"
#include "ui/common/popup_frame.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr int kSortingOrder = 32000;
constexpr int kSuggestionCount = 3;
constexpr const char* kNetworkError = "Network error. Try again.";
constexpr const char* kSaveFace = "ui/button_green";

Widget AddButton(const Widget& row, const char* label, const char* face) {
    return row.Add(label).Preferred({280, 100}).Sliced(face).Label(label, {.size = 38, .bold = true});
}

// The name belongs to the profile, so both it and the backend must still be the same player's.
bool OwnsName(const AccountFence& fence) { return fence.IsCurrent() && fence.OwnsProfile(); }

}  // namespace

Ref<ChangeNameDialog> ChangeNameDialog::Show(Action onClosed) {
    // The onClosed given here is dropped when a dialog is already open; only the first caller's
    // runs.
    if (Instance()) return Instance();
    ChangeNameDialog& dialog = EnsureInstance("ChangeNameDialog");
    dialog._onClosed = std::move(onClosed);
    dialog.Build();
    return dialog;
}

void ChangeNameDialog::Build() {
    const Widget root = Widget(this).Canvas(kSortingOrder);
    root.Add("Dimmer").Stretch().Image(kBlack.WithAlpha(0.82f)).TapArea(this, &ChangeNameDialog::Close);
    const Widget frame = PopupFrame::Dress(root.Add("Frame").Centered({FRAME_W, FRAME_H}));
    PopupFrame::TitleBand(frame, "Choose Your Name", 700).Named("Title");
    PopupFrame::CloseButton(frame, [this] { Close(); });
    frame.Add("Subtitle")
        .Top({900, 50}, {0, -140})
        .Text("3-16 characters. Letters, digits, and underscores.", {.size = 30, .color = {0.85f, 0.85f, 0.85f, 0.9f}});

    const Widget well = frame.Add("InputBg").Top({760, 90}, {0, -210}).Sliced("ui/inset");
    _input = well.Add("Input").Stretch().InputField({.placeholder = "Enter your name",
                                                     .limit = DisplayNameUtility::MAX_LENGTH,
                                                     .style = {.size = CHANGE_NAME_FONT_SIZE, .align = Align::Left},
                                                     .placeholderColor = {0.65f, 0.65f, 0.65f, 0.8f}});
    _errorLabel = frame.Add("ErrorLabel")
                      .Top({900, 50}, {0, -315})
                      .Text("", {.size = 28, .color = {1, 0.45f, 0.45f, 1}, .minSize = 18, .literal = true});
    _suggestionsRow = frame.Add("Suggestions").Top({900, 80}, {0, -380}).Row({.spacing = 16});

    const Widget buttons = frame.Add("ButtonRow").Bottom({900, 110}, {0, 60}).Row({.spacing = 24});
    AddButton(buttons, "Cancel", "ui/button_bluegray").Button(this, &ChangeNameDialog::Close);
    BackKey::Join(this, [this] { Close(); });
    // While a save is running this outranks the dialog's own close. Without it the key would play
    // its click although Close refuses.
    BackKey::Hold(this, [this] { return _busy; });
    _saveButton = AddButton(buttons, "Save", kSaveFace).Button(this, [this] { Submit(_input->GetText()); });

    if (const auto player = GameServices::Player()) _input->SetText(player->displayName);
    _input->OnValueChanged().Subscribe(this, &ChangeNameDialog::OnNameEdited);
    _input->OnSubmit().Subscribe(this, [this] {
        // The submit key does not go through the Save button, so its state is asked for here.
        if (_saveButton.With<Button>().IsUsable()) Submit(_input->GetText());
    });
    _input->Focus();
    // Gives Save its first state. With the current name filled in, it starts locked.
    OnNameEdited();
}

void ChangeNameDialog::OnNameEdited() {
    if (_busy) return;
    _errorLabel.SetText(RefreshSaveButton());
    // The suggestions were made for a name sent earlier, so an edit puts them away.
    _suggestionsRow.Hidden();
}

// Produces two texts: `why` goes to the locked button for each reason that is known, while the
// returned text is for the error label and stays empty for a blank or unchanged name. With the
// name "Mira", typing " mira " counts as unchanged: Save locks, but no error appears.
std::string ChangeNameDialog::RefreshSaveButton() {
    const std::string& typed = _input->GetText();
    const ChangeNameResult check = DisplayNameUtility::Validate(typed);
    const auto player = GameServices::Player();
    const bool unchanged = player && EqualsIgnoreCase(Trim(typed), player->displayName);
    const bool canSave = check.success && !unchanged && !_busy;
    const std::string why = _busy            ? ""
                            : unchanged      ? "That is your name already: type a new one."
                            : IsBlank(typed) ? "Type a name first: 3-16 characters."
                                             : check.errorMessage;
    LockedButton::Set(_saveButton, !canSave, kSaveFace, why);
    _saveButton["Label"].Tint(kWhite.WithAlpha(canSave ? 1 : 0.45f));
    return check.success || unchanged || IsBlank(typed) ? "" : check.errorMessage;
}

void ChangeNameDialog::SetBusy(bool busy) {
    // Set before RefreshSaveButton, which reads it to lock Save. The text that call returns is
    // ignored here, so the error label is left to the callers.
    _busy = busy;
    _input->SetInteractable(!busy);
    if (busy) _input->Unfocus();
    _suggestionsRow.With<CanvasGroup>().SetInteractable(!busy);
    _saveButton.SetText(busy ? "Saving..." : "Save");
    RefreshSaveButton();
}

// The name is taken by value because the coroutine suspends, and the suggestion button that held
// the original may be gone by the time it resumes.
Task<> ChangeNameDialog::Submit(std::string name) {
    if (_busy) co_return;
    SetBusy(true);
    _errorLabel.SetText("");
    // Remembers the account that asks, so that the answer can be matched against it after the
    // wait.
    const AccountFence fence = AccountFence::Capture();
    if (!OwnsName(fence)) co_return ShowFailure("Backend not ready. Try again.");

    ChangeNameResult result;
    try {
        result = co_await fence.backend->TryChangeDisplayName(name);
    } catch (const std::exception& fault) {
        if (OwnsName(fence)) Log::Warning("[ChangeNameDialog] Name update failed: {}", fault.what());
        result.errorMessage = kNetworkError;
    }
    // The dialog may have been destroyed during the wait. Up to here only locals are used; members
    // may be touched only after this test.
    if (!IsAlive()) co_return;

    if (!OwnsName(fence)) {
        // The answer belongs to another account, so the dialog goes without a message and without
        // running onClosed.
        GetNode().Destroy();
    } else if (result.success) {
        // Close does nothing while _busy is set.
        _busy = false;
        Toast::Show("Welcome, " + result.finalName + "!");
        Close();
    } else {
        // An empty response is shown as a network error, whatever message came with it.
        const bool unanswered = result.errorCode == "empty_response";
        ShowFailure(unanswered ? kNetworkError : OrElse(result.errorMessage, "Couldn't change name."));
        if (result.errorCode == "Taken") ShowSuggestions(name);
    }
}

void ChangeNameDialog::ShowFailure(const std::string& message) {
    SetBusy(false);
    _errorLabel.SetText(message);
}

void ChangeNameDialog::ShowSuggestions(const std::string& takenName) {
    // Clears the suggestions of an earlier attempt before adding the new ones.
    _suggestionsRow.Active(true)->DestroyChildren();
    for (const std::string& name : DisplayNameUtility::SuggestVariants(takenName, kSuggestionCount)) {
        _suggestionsRow.Add(fmt::format("Sug{}", _suggestionsRow->ChildCount()))
            .Preferred({284, 70})
            .Button("ui/button_purple", this, [this, name] { PickSuggestion(name); })
            .Label(name, {.size = 30, .minSize = 18, .wrap = false, .literal = true}, {16, 0});
    }
}

void ChangeNameDialog::PickSuggestion(const std::string& name) {
    // The field is filled first, because RefreshSaveButton judges the field's text and not the
    // name passed to Submit.
    _input->SetText(name);
    Submit(name);
}

void ChangeNameDialog::Close() {
    if (_busy) return;
    // The callback is emptied before it runs, so a Close from inside it cannot run it twice.
    if (_onClosed) RunOrWarn("[ChangeNameDialog] onClosed threw: ", std::exchange(_onClosed, {}));
    Widget(this).Destroy();
}

}  // namespace qv
