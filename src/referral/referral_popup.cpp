// The referral screen's frame, its three panels and its actions: opening, drawing from the service's state, sharing,
// copying, binding, claiming, retrying, fitting the safe area and closing.
#include "referral/referral_popup.h"

#include "analytics/analytics_tracker.h"
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "base/strings.h"
#include "engine/assets/assets.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/layout.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui.h"
#include "referral/referral_manager.h"
#include "referral/referral_player_text.h"
#include "referral/referral_reward_texts.h"
#include "referral/referral_share_service.h"
#include "referral/rules/referral_code_input.h"
#include "tutorial/story/dialog_sequence.h"
#include "ui/common/back_key.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/localization_manager.h"
#include "ui/common/locked_button.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/popup_frame.h"

namespace qv {
namespace {

constexpr Color kErrorRed = Color::Hex(0xFF7A70);
// How far in the frame's painted border reaches, and how far its title band stands above the frame.
constexpr float kFrameBorder = 24;
constexpr float kBandOverhang = 44;

std::string L(std::string_view key) { return LocalizationManager::Get(key); }
// Takes red from the top byte and alpha from the lowest: 0xF5C76185 gives red 245/255, about 0.96,
// and alpha 133/255, about 0.52.
Color Hex(uint32_t rgba) {
    return {((rgba >> 24) & 0xFF) / 255.0f, ((rgba >> 16) & 0xFF) / 255.0f, ((rgba >> 8) & 0xFF) / 255.0f,
            (rgba & 0xFF) / 255.0f};
}

// Holds the one open popup. Closing does not clear it here, so Show relies on the reference
// reading as empty once the popup is destroyed.
Ref<ReferralPopup>& Instance() {
    static Ref<ReferralPopup> instance;
    return instance;
}

const DialogUIStyle* Dialog() { return DialogUIStyle::Load(); }

}  // namespace

QV_COMPONENT(ReferralPopup);

ReferralPopup* ReferralPopup::Current() { return Instance().Get(); }

void ReferralPopup::Show() {
    // Counted on each call, also when the popup is already open and merely comes to the front.
    AnalyticsTracker::Track("referral_surface_opened", {{"source", "main_menu"}});
    if (ReferralPopup* open = Current()) {
        Widget(open).ToFront();
        return;
    }
    Widget root = Widget::Overlay("ReferralPopup", 32040);
    root->KeepAcrossScenes();
    ReferralPopup& popup = root.With<ReferralPopup>();
    Instance() = Ref<ReferralPopup>(&popup);
    // Build hangs everything under this root, so it must be set first. Loading starts after Build,
    // when there is something to draw into.
    popup._root = root;
    popup.Build();
    (void)popup.LoadInitialAsync();
}

// Popups that open by themselves wait while the invitations hold the screen.
void ReferralPopup::OnCreate() { OverlayRegistry::Join(this, OverlayKind::ReferralPopup); }

// Moving the serial on makes operations still waiting for an answer fail their comparison. The
// events belong to the manager and outlast the popup, so both handlers have to be removed.
void ReferralPopup::OnDestroy() {
    ++_operationSerial;
    ReferralManager::Changed().Unsubscribe(Owner(this));
    ReferralManager::InstantClaimProjectionRejected().Unsubscribe(Owner(this));
}

// Builds the widgets first, then subscribes, then measures and draws. The first draw uses whatever
// the manager has cached, before any refresh answers.
void ReferralPopup::Build() {
    EnsureBoardAssets();
    BuildFrame();
    BuildCodePanel();
    BuildBindPanel();
    BuildAvailabilityPanel();
    // The board spans y from -294 to 226, which leaves 19 units below the panels, whose lower edge
    // is at 245. The feedback line and the cap note follow underneath, at -348 and -397.
    Widget board =
        BuildBoardTile(_frame, "RewardBoard", false, {0, -34}, {1210, 520}, Hex(0x050616F6), Hex(0xF5C76185));
    // The board frame is a bordered panel; its picture would fill the grid, so the plain tile stays.
    _listContent = board.Add("Content").Stretch(8);
    const Font font = LoadFont();
    _feedback = AddText(_frame, "Feedback", "", font, Style::Normal, {0, -348}, {1120, 34}, 19, Emerald);
    ConfigureResponsiveText(_feedback, 13, 19, true, 2);
    const Widget capNote = AddText(_frame, "RewardCapNote", L("referral.cap_note"), font, Style::Normal, {0, -397},
                                   {1120, 38}, 17, MutedText);
    ConfigureResponsiveText(capNote, 12, 17, true, 2);
    // The button was made with the frame, before the panels and the board, so it is raised above
    // them again.
    _frame["CloseButton"].ToFront();
    BackKey::Join(_root, [this] { Close(); });
    // Removing before adding keeps a single subscription for each event, even if this should run
    // twice.
    ReferralManager::Changed().Unsubscribe(Owner(this));
    ReferralManager::Changed().Subscribe(this, &ReferralPopup::Render);
    ReferralManager::InstantClaimProjectionRejected().Unsubscribe(Owner(this));
    ReferralManager::InstantClaimProjectionRejected().Subscribe(this,
                                                                &ReferralPopup::HandleInstantClaimProjectionRejected);
    // The fit reads the laid-out size of the safe area, so the layout has to be brought up to date
    // first.
    Layout::Update();
    FitFrameToSafeArea();
    Render();
}

void ReferralPopup::BuildFrame() {
    // Added first and therefore behind the rest; a tap on the part left uncovered closes the
    // popup.
    _root.Add("Dimmer").Stretch().Image(Hex(0x000000D6)).TapArea(this, &ReferralPopup::Close);
    _safeArea = _root.Add("SafeArea").Stretch();
    // Needs the safe-area widget just made, and gives it its anchors before the frame is placed
    // inside.
    ApplySafeArea();
    // The title band adds 44 units above the frame, so the frame sits 22 lower and the two are
    // centred together.
    _frame = _safeArea.Add("Frame").Centered({FrameWidth, FrameHeight}, {0, -kBandOverhang / 2});
    BuildFrameBackdrop();
    BuildFrameHeading();
    BuildFrameCloseButton();
}

// The game's frame, and inside its border the dimmed backdrop and the board's shell.
void ReferralPopup::BuildFrameBackdrop() {
    PopupFrame::Dress(_frame);
    // The backdrop is pale; at full strength behind the board it would wash out the text.
    const Widget mask = _frame.Add("BackdropMask").Stretch(kFrameBorder).Clip();
    // If the picture cannot be loaded it is left out, and the layers below still give the board
    // its dark ground.
    if (Sprite backdrop = Assets::TryLoadSprite("ui/backdrop"))
        mask.Add("BoardAtmosphere").Centered({1380, 1380}).Icon(backdrop, Hex(0xB8B8D1F0));
    // These two layers come after the picture, so they lie over it and darken it.
    _frame.Add("Atmosphere").Stretch(kFrameBorder).Image(Hex(0x04050F7A));
    _frame.Add("RewardBoardShell").Centered({1285, 850}).Image(Hex(0x050616E0)).Outline(Hex(0xF5C761A3), {2, -2});
}

// The title on the frame's band, the friends' medallion with the subtitle beside it, and the two metrics at the right.
void ReferralPopup::BuildFrameHeading() {
    const Widget medallion =
        BuildBoardTile(_frame, "FriendsMedallion", false, {-565, 375}, {76, 76}, Hex(0x291445FA), Gold);
    // The medallion stays without its icon when the picture cannot be loaded.
    if (Sprite friends = Assets::TryLoadSprite("Assets/Art/UI/Icons/Icon_Friends.png"))
        AddIcon(medallion, "FriendsIcon", friends, {}, {70, 70}, kWhite);
    PopupFrame::TitleBand(_frame, L("referral.board_title"), 620);
    _subtitle = AddText(_frame, "Subtitle", L("referral.board_subtitle"), LoadFont(), Style::Normal, {-160, 350},
                        {730, 48}, 16, MutedText);
    ConfigureResponsiveText(_subtitle, 13, 16, true, 2);
    _subtitle.With<Text>().Edit().align = Align::Left;
    _friendsMetric = BuildMetric(_frame, "FriendsMetric", 370, 375, L("referral.board_friends_label"), LoadFont());
    _rewardsMetric = BuildMetric(_frame, "RewardsMetric", 510, 375, L("referral.board_rewards_label"), LoadFont());
}

void ReferralPopup::BuildFrameCloseButton() {
    // This button plays the click sound before closing; the dimmer and the back key go straight to
    // Close. Build finds the button again by the name given at the end.
    PopupFrame::CloseButton(
        _frame,
        [this] {
            AudioManager::PlayButtonClick();
            Close();
        },
        80, 62)
        .Named("CloseButton");
}

void ReferralPopup::BuildCodePanel() {
    const Font font = LoadFont();
    // The code, bind and availability panels share this place and size; Render decides which of
    // them is seen.
    _codePanel =
        BuildBoardTile(_frame, "InviteCodePanel", false, {0, 283}, {1210, 76}, Hex(0x090B21FA), Hex(0xF5C76199));
    _codePanel.Add("CodePlate")
        .Centered({390, 60}, {-397, 0})
        .Image(Hex(0x060614FC))
        .Outline(Hex(0x9E8CC773), {1.5f, -1.5f});
    const Widget label = AddText(_codePanel, "CodeLabel", L("referral.your_code"), font, Style::Bold, {-480, 18},
                                 {205, 24}, 15, MutedText);
    ConfigureResponsiveText(label, 10, 15, false, 1);
    // Shows a placeholder until RenderCodePanel has a code to put here.
    _codeText = AddText(_codePanel, "Code", "\xE2\x80\x94", font, Style::Bold, {-397, -10}, {365, 34}, 26, Gold);
    ConfigureResponsiveText(_codeText, 8, 26, false, 1);
    _codeText.With<Text>().Edit().spacing = 1;
    ReferralClientSafety::ProtectPlayerText(_codeText);
    // Lies over the same spot as the code. RenderCodePanel shows one or the other, so this one
    // starts hidden.
    _inviteLockText =
        AddText(_codePanel, "InviteLocked", "", font, Style::Bold, {-397, 0}, {360, 52}, 17, Hex(0xE0BA5CFF));
    ConfigureResponsiveText(_inviteLockText, 11, 17, true, 3);
    _inviteLockText.Active(false);
    _shareButton =
        BuildButton(_codePanel, "ShareButton", L("referral.share"), {0, 0}, {290, 58}, GreenButton(), font, 22);
    _shareButton.Button(this, &ReferralPopup::ShareInvite);
    _copyButton =
        BuildButton(_codePanel, "CopyButton", L("referral.copy_code"), {260, 0}, {210, 58}, BlueButton(), font, 19);
    _copyButton.Button(this, &ReferralPopup::CopyCode);
    _useCodeButton =
        BuildButton(_codePanel, "OpenCodeButton", L("referral.have_code"), {500, 0}, {190, 58}, BlueButton(), font, 19);
    _useCodeButton.Button(this, &ReferralPopup::ToggleBindEditor);
    // Shares the right end of the panel with the button that opens the code editor; RenderBinding
    // shows one of them at a time. It spans x from 368 to 600, just clear of the copy button,
    // which ends at 365.
    _referrerText = AddText(_codePanel, "Referrer", "", font, Style::Bold, {484, 0}, {232, 72}, 15, Emerald);
    ConfigureResponsiveText(_referrerText, 8, 15, true, 4);
    // The line will contain a friend's display name, which could otherwise be read as markup.
    ReferralClientSafety::ProtectPlayerText(_referrerText);
    _referrerText.Active(false);
}

void ReferralPopup::BuildBindPanel() {
    const Font font = LoadFont();
    _bindPanel = BuildBoardTile(_frame, "BindPanel", false, {0, 283}, {1210, 76}, Hex(0x0E0926FE), Gold);
    // Stays hidden until the player opens the editor and the program allows a link.
    _bindPanel.Active(false);
    _inputGroup = _bindPanel.Add("InputGroup").Stretch();
    const Widget prompt = AddText(_inputGroup, "Prompt", L("referral.enter_code"), font, Style::Bold, {-470, 0},
                                  {250, 72}, 17, Hex(0xD6D4E6FF));
    ConfigureResponsiveText(prompt, 11, 17, true, 3);
    BuildCodeInput(_inputGroup);
    _bindButton =
        BuildButton(_inputGroup, "UseCodeButton", L("referral.use_code"), {340, 0}, {220, 54}, GreenButton(), font, 19);
    _bindButton.Button(this, &ReferralPopup::RequestBindConfirmation);
    // Collapsing uses the same toggle as opening, so it too is ignored while an operation is
    // running.
    BuildButton(_inputGroup, "CollapseCodeButton", "\xC3\x97", {555, 0}, {50, 50}, BlueButton(), font, 21)
        .Button(this, &ReferralPopup::ToggleBindEditor);
}

void ReferralPopup::BuildCodeInput(const Widget& parent) {
    const DialogUIStyle* dialog = Dialog();
    _codeInput = parent.Add("CodeInput").Centered({510, 54}, {-85, 0});
    // Without the dialog style or its background picture, the field gets a flat fill in the darker
    // of the two colours.
    if (dialog && !dialog->dialogBoxBg.empty())
        _codeInput.Sliced(dialog->dialogBoxBg, Hex(0x33264AFF), Hex(0x090611FF));
    else
        _codeInput.Image(Hex(0x090611FF));
    InputOptions options{.placeholder = L("referral.code_placeholder"), .limit = ReferralCodeInput::MaxLength};
    options.style = {
        .size = 24, .bold = true, .align = Align::Left, .font = LoadFont(), .wrap = false, .literal = true};
    options.placeholderColor = Hex(0x8A859EFF);
    options.padding = {20, 6};
    _codeInput.InputField(options);
    if (dialog && !dialog->dialogBoxBorder.empty())
        _codeInput.Add("Border").Stretch().Sliced(dialog->dialogBoxBorder, Hex(0xC7ABE8C7));
    // The handler keeps a reference of its own to the field and tests it before writing.
    Ref<InputField> field = _codeInput;
    field->OnValueChanged().Subscribe(this, [field](const std::string& typed) {
        const std::string code = ReferralCodeInput::Normalize(typed);
        // Written back only if normalizing changed something, and without notifying, so the
        // correction does not call this handler again.
        if (code != typed && field) field->SetTextWithoutNotify(code);
    });
}

void ReferralPopup::BuildAvailabilityPanel() {
    const Font font = LoadFont();
    _availabilityPanel =
        BuildBoardTile(_frame, "AvailabilityPanel", false, {0, 283}, {1210, 76}, Hex(0x130B29FE), Gold);
    _availabilityPanel.Active(false);
    _availabilityTitle =
        AddText(_availabilityPanel, "AvailabilityTitle", "", font, Style::Bold, {-390, 16}, {370, 30}, 20, Gold);
    ConfigureResponsiveText(_availabilityTitle, 13, 20, false, 1);
    _availabilityTitle.With<Text>().Edit().align = Align::Left;
    _availabilityBody =
        AddText(_availabilityPanel, "AvailabilityBody", "", font, Style::Normal, {-105, -13}, {940, 42}, 17, WarmWhite);
    ConfigureResponsiveText(_availabilityBody, 11, 17, true, 2);
    _availabilityBody.With<Text>().Edit().align = Align::Left;
    _availabilityRetry = BuildButton(_availabilityPanel, "AvailabilityRetry", L("referral.retry"), {485, 0}, {190, 54},
                                     GreenButton(), font, 19);
    // The task is not awaited; RetryAsync itself turns away a second tap while busy.
    _availabilityRetry.Button(this, [this] { (void)RetryAsync(); });
}

Task<> ReferralPopup::LoadInitialAsync() {
    // Each operation takes the next serial and acts on its answer only if the number is still
    // current. If loading took 1 and a bind then took 2, the late end of loading sees 2 and leaves
    // the drawing to the bind.
    const int serial = ++_operationSerial;
    co_await ReferralManager::RefreshAsync(true);
    // The popup may be gone after the wait, so IsAlive is tested before any member is read.
    if (IsAlive() && serial == _operationSerial) Render();
}

// Without a program both strings are empty and only the manager's last error decides. That error
// is compared as localized text, so it must come from the same key in the same language. Two of
// the codes are searched for inside the error code, since they may be part of a longer one.
bool ReferralPopup::IsComingSoonState(const ReferralProgramResult* program) {
    const std::string status = program ? program->status : "";
    const std::string code = program ? program->errorCode : "";
    return EqualsIgnoreCase(status, "disabled") || EqualsIgnoreCase(status, "config_pending") ||
           EqualsIgnoreCase(code, "disabled") || EqualsIgnoreCase(code, "config_pending") ||
           ContainsIgnoreCase(code, "CloudScriptNotFound") || ContainsIgnoreCase(code, "function_not_found") ||
           ReferralManager::LastError() == L("referral.coming_soon");
}

// Redraws the whole screen from the manager's state and the popup's own busy and editor flags. It
// runs on each change the manager reports, so it must give the same picture however often it is
// called.
void ReferralPopup::Render() {
    if (!IsAlive() || !_listContent) return;
    const ReferralProgramResult* program = ReferralManager::Program();
    const bool enabled = program && program->success && program->enabled;
    // No data, no refresh running and no error also counts as loading. That is the first draw from
    // Build, before LoadInitialAsync has begun, and it would otherwise show the program as
    // unavailable.
    const bool loading =
        !ReferralManager::IsLoaded() && (ReferralManager::IsLoading() || IsBlank(ReferralManager::LastError()));
    const bool comingSoon = !enabled && IsComingSoonState(program);
    _availabilityPanel.Active(!enabled);
    if (!enabled) RenderAvailability(enabled, loading, comingSoon);
    RenderCodePanel(program, enabled);
    RenderBinding(program, enabled);
    // Without an enabled program the metrics get no overview, even if one is still cached.
    UpdateBoardMetrics(enabled ? ReferralManager::Overview() : nullptr, program);
    RebuildProgress(enabled);
}

void ReferralPopup::RenderAvailability(bool, bool loading, bool comingSoon) {
    const std::string error = ReferralManager::LastError();
    // Retry is offered only for a real failure, not while loading or when the program has yet to
    // open.
    const bool retry = !loading && !comingSoon;
    // Offline there is no program to wait for: the device's own backend has none.
    const bool offline = comingSoon && GameServices::IsOffline();
    _availabilityTitle.SetText(L(loading      ? "referral.status_loading_title"
                                 : comingSoon ? "referral.status_coming_soon_title"
                                              : "referral.status_unavailable_title"));
    // The first case that holds wins. Offline stands before coming soon because it is a special
    // case of it; the manager's error is used last, with a general text when it is blank.
    _availabilityBody.SetText(loading          ? L("referral.loading")
                              : offline        ? L("referral.needs_server")
                              : comingSoon     ? L("referral.coming_soon")
                              : IsBlank(error) ? L("referral.unavailable")
                                               : error);
    _availabilityRetry.Active(retry);
    _availabilityRetry.Interactable(!_busy && !ReferralManager::IsLoading());
    // Beside the button the text spans x from -575 to 365, and the button starts at 390. Without
    // the button it is centred.
    _availabilityBody.Position(retry ? Vec2{-105, -13} : Vec2{0, -12});
}

void ReferralPopup::RenderCodePanel(const ReferralProgramResult* program, bool enabled) {
    // An enabled program is never null, so testing enabled first is what permits the dereference
    // here and below.
    const std::string code = enabled ? program->referralCode : "";
    // With the program enabled exactly one of these three holds: inviting is locked, a code is
    // there, or inviting is allowed but the code is blank.
    const bool locked = enabled && !program->canInvite;
    const bool hasCode = enabled && program->canInvite && !IsBlank(code);
    const bool codeMissing = enabled && program->canInvite && !hasCode;
    _codeText.Active(!locked && !codeMissing).SetText(hasCode ? code : "\xE2\x80\x94");
    _inviteLockText.Active(locked || codeMissing);
    // The label would run into the lines that say why there is no code.
    _codePanel["CodeLabel"].Active(!locked && !codeMissing);
    std::string why;
    if (locked) {
        // Negative limits are shown as 0.
        why = LocalizationManager::Format("referral.invite_locked",
                                          {std::to_string(std::max(0, program->referrerMinLevel)),
                                           std::to_string(std::max(0, program->referrerMinAccountAgeDays))});
    } else if (codeMissing) {
        why = L("referral.invite_code_unavailable");
    }
    if (!why.empty()) _inviteLockText.SetText(why);
    // Busy, the buttons only wait for an answer; without a code they say why there is none.
    LockedButton::Set(_shareButton, !hasCode || _busy, GreenButton(), hasCode ? "" : why);
    LockedButton::Set(_copyButton, !hasCode || _busy, BlueButton(), hasCode ? "" : why);
}

// Settles the right end of the code panel and whether the editor may stay open. An existing
// referrer is tested first, so it wins even if the program still allows binding.
void ReferralPopup::RenderBinding(const ReferralProgramResult* program, bool enabled) {
    bool showReferrer = false;
    bool canBind = false;
    if (!enabled) {
        // Each branch that does not allow binding also closes the editor, so it does not reappear
        // by itself when binding is allowed again.
        _bindEditorOpen = false;
    } else if (program->hasReferrer) {
        _bindEditorOpen = false;
        showReferrer = true;
        const std::string name =
            IsBlank(program->referrerDisplayName) ? L("referral.friend_fallback") : program->referrerDisplayName;
        _referrerText.SetText(LocalizationManager::Format("referral.referred_by", {name}));
    } else if (program->canBindReferral) {
        canBind = true;
    } else {
        _bindEditorOpen = false;
        showReferrer = true;
        _referrerText.SetText(L("referral.bind_closed"));
    }
    // The code panel gives way to the editor and returns when it closes. The flag is still true
    // here only if binding is allowed, so the two are not shown together.
    _codePanel.Active(enabled && !_bindEditorOpen);
    _bindPanel.Active(enabled && canBind && _bindEditorOpen);
    if (_bindEditorOpen) _bindPanel.ToFront();
    _referrerText.Active(showReferrer);
    _useCodeButton.Active(canBind);
    _useCodeButton.Interactable(!_busy);
    _bindButton.Interactable(!_busy);
    _codeInput.Interactable(!_busy);
}

void ReferralPopup::ShareInvite() {
    const ReferralProgramResult* program = ReferralManager::Program();
    // Checked again on the tap, because the program may have changed since the button was drawn.
    if (!program || IsBlank(program->referralCode)) return;
    AudioManager::PlayButtonClick();
    const auto result = ReferralShareService::Share(ReferralRewardTexts::BuildShareMessage(program));
    const bool copied = result == ReferralShareService::ShareResult::CopiedToClipboard;
    // Reports how the invitation went out and whether there was a usable link, but neither the
    // code nor the link.
    AnalyticsTracker::Track("referral_invite_shared",
                            {{"delivery", copied ? "clipboard" : "native_sheet"},
                             {"has_share_url", ReferralRewardTexts::IsSafeShareUrl(program->shareUrl)}});
    SetFeedback(L(copied ? "referral.invite_copied" : "referral.share_opened"), false);
}

void ReferralPopup::CopyCode() {
    const ReferralProgramResult* program = ReferralManager::Program();
    if (!program || IsBlank(program->referralCode)) return;
    AudioManager::PlayButtonClick();
    ReferralShareService::Copy(program->referralCode);
    AnalyticsTracker::Track("referral_code_copied");
    SetFeedback(L("referral.copied"), false);
}

void ReferralPopup::ToggleBindEditor() {
    if (_busy) return;
    _bindEditorOpen = !_bindEditorOpen;
    Render();
    // Focus comes after Render, which makes the field's panel active. Render may also have closed
    // the editor again, hence the second test.
    if (_bindEditorOpen) Ref<InputField>(_codeInput)->Focus();
}

void ReferralPopup::RequestBindConfirmation() {
    if (_busy) return;
    // Normalized here as well, so the code shown for confirmation is exactly the one that is sent.
    const std::string code = ReferralCodeInput::Normalize(Ref<InputField>(_codeInput)->GetText());
    if (IsBlank(code)) {
        SetFeedback(L("referral.invalid_code"), true);
        return;
    }
    // The question can outlast this popup, so its callback holds a reference and tests it. The
    // code is captured by value, and later typing does not change what was confirmed.
    const Ref<ReferralPopup> self(this);
    ConfirmPopup::Show({.title = L("referral.bind_confirm_title"),
                        .message = LocalizationManager::Format("referral.bind_confirm_body", {code}),
                        .confirmLabel = L("referral.bind_confirm"),
                        .cancelLabel = L("common.cancel"),
                        .onConfirm =
                            [self, code] {
                                if (self) (void)self->BindAsync(code);
                            },
                        .autoSizeMessage = true});
}

Task<> ReferralPopup::BindAsync(std::string code) {
    // Checked again because another operation may have started while the confirmation was open.
    if (_busy) co_return;
    // Set before Render, so the buttons are already disabled when the request goes out.
    _busy = true;
    Render();
    const int serial = ++_operationSerial;
    const ReferralBindResult result = co_await ReferralManager::BindAsync(code);
    // A superseded operation leaves the busy flag alone, as it now belongs to whoever moved the
    // serial on.
    if (!IsAlive() || serial != _operationSerial) co_return;
    _busy = false;
    Render();
    // The same test by which the manager adopts a link; a success without either flag is shown as
    // an error.
    if (result.success && (result.bound || result.alreadyBound)) {
        AnalyticsTracker::Track("referral_code_linked", {{"already_bound", result.alreadyBound},
                                                         {"program_version", result.programVersion},
                                                         {"reward_policy_version", result.rewardPolicyVersion}});
        Ref<InputField>(_codeInput)->SetText("");
        SetFeedback(L("referral.bind_success"), false);
    } else {
        SetFeedback(IsBlank(result.errorMessage) ? L("referral.unavailable") : result.errorMessage, true);
    }
}

Task<> ReferralPopup::ClaimAsync(std::string inviteeReference, std::string milestoneId) {
    if (_busy) co_return;
    _busy = true;
    Render();
    const int serial = ++_operationSerial;
    const ReferralClaimResult result = co_await ReferralManager::ClaimAsync(inviteeReference, milestoneId);
    if (!IsAlive() || serial != _operationSerial) co_return;
    _busy = false;
    Render();
    // An earlier claim is a good outcome too and differs only in its text. For an instant claim
    // this can appear before the server has answered; a later refusal arrives through
    // HandleInstantClaimProjectionRejected.
    if (result.success || result.alreadyClaimed) {
        AudioManager::PlayButtonClick();
        ConfirmPopup::Show({.title = L("referral.claim_success_title"),
                            .message = LocalizationManager::Format(
                                result.alreadyClaimed ? "referral.already_claimed_body" : "referral.claim_success_body",
                                {ReferralRewardTexts::ReceiptText(&result)}),
                            .confirmLabel = L("common.ok"),
                            .cancelLabel = L("common.close"),
                            .autoSizeMessage = true});
    } else {
        SetFeedback(IsBlank(result.errorMessage) ? L("referral.unavailable") : result.errorMessage, true);
    }
}

void ReferralPopup::HandleInstantClaimProjectionRejected(const std::string&, const std::string&, const std::string&,
                                                         const std::string& message) {
    if (!IsAlive()) return;
    _busy = false;
    // Moves the serial on so that an operation still waiting cannot replace this message with its
    // own result. The busy flag was cleared above because that operation will no longer do it.
    ++_operationSerial;
    Render();
    SetFeedback(IsBlank(message) ? L("referral.unavailable") : message, true);
}

Task<> ReferralPopup::RetryAsync() {
    if (_busy) co_return;
    // Drawn as busy at once, which disables the retry button until the refresh returns.
    SetBusy(true);
    const int serial = ++_operationSerial;
    co_await ReferralManager::RefreshAsync(true);
    // The outcome is not looked at here: the redraw takes the program or the error from the
    // manager.
    if (IsAlive() && serial == _operationSerial) SetBusy(false);
}

void ReferralPopup::SetFeedback(const std::string& message, bool error) {
    _feedback.SetText(message);
    if (const Ref<Text> text = _feedback) text->Edit().color = error ? kErrorRed : Emerald;
}

// The buttons take their state from the flag only while drawing, so each change needs a redraw.
void ReferralPopup::SetBusy(bool busy) {
    _busy = busy;
    Render();
}

void ReferralPopup::ApplySafeArea() {
    const Vec2 screen = Screen::Size();
    // A screen without a size would mean dividing by zero. The recorded fit is then left as it
    // was.
    if (screen.x < 1 || screen.y < 1) return;
    const Rect safe = Screen::SafeArea();
    // Turns pixels into fractions of the screen for the anchors. On a screen 2400 wide with a safe
    // area from 100 to 2300, min.x is about 0.04 and max.x about 0.96.
    const Vec2 min{std::clamp(safe.x / screen.x, 0.0f, 1.0f), std::clamp(safe.y / screen.y, 0.0f, 1.0f)};
    const Vec2 max{std::clamp((safe.x + safe.width) / screen.x, 0.0f, 1.0f),
                   std::clamp((safe.y + safe.height) / screen.y, 0.0f, 1.0f)};
    _safeArea.Anchors(min, max);
    // Remembers what was fitted, so Update can tell when the screen or its safe area changes.
    _fitted.Refit(safe, screen);
}

void ReferralPopup::FitFrameToSafeArea() {
    const Vec2 safe = _safeArea->Size();
    // Leaves 28 units free across and 24 plus the band's 44 in height, so a safe area 768 high
    // offers the frame 700. The scale does not go above 1 or below 0.5; at that lower bound the
    // frame may reach past the safe area. The inner limits of 1 keep a tiny area from giving a
    // negative size.
    const float scale = std::max(0.5f, std::min({1.0f, std::max(1.0f, safe.x - 28) / FrameWidth,
                                                 std::max(1.0f, safe.y - 24 - kBandOverhang) / FrameHeight}));
    _frame.Scale(scale);
}

void ReferralPopup::Update() {
    // The comparison keeps the layout work to those updates in which the area really changed.
    if (!_fitted.Differs(Screen::SafeArea(), Screen::Size())) return;
    // Anchors, then layout, then scale: each step reads what the one before it produced.
    ApplySafeArea();
    Layout::Update();
    FitFrameToSafeArea();
}

void ReferralPopup::Close() {
    // Button, dimmer and back key all end here, so the root is tested in case it is already gone.
    // OnDestroy then unsubscribes and retires running operations.
    if (_root) _root.Destroy();
}

}  // namespace qv
