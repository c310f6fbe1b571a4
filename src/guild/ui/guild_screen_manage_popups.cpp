// The leader's and members' popups: the announcement, leaving, removing a member, an application and the guild's
// settings. Each runs
// one guild operation for the account that opened it and rebuilds the screen when it succeeds.
#include <fmt/format.h>

#include "analytics/analytics_tracker.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/strings.h"
#include "engine/ui/ui.h"
#include "guild/service/guild_manager.h"
#include "guild/ui/guild_screen_controller.h"
#include "guild/ui/ugc_terms_gate.h"
#include "ui/common/back_key.h"
#include "ui/common/locked_button.h"
#include "ui/common/popup_frame.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

// The reddish tint for Kick Member when the art has no red button sprite.
constexpr Color kLeaveTint{0.72f, 0.25f, 0.25f, 1};
constexpr int kAnnouncementLimit = 120;

// The service asks for the community rules of the account that publishes; a refusal means this account has not
// accepted them there (another account on this device did), so they are asked again next time.
Task<GuildOpResult> SaveAnnouncementAsync(std::string text) {
    // The result is passed on even after the terms are invalidated, so RunModalAction still shows
    // the refusal in the open popup.
    GuildOpResult result = co_await GuildManager::SetAnnouncementAsync(std::move(text));
    if (result.error == GuildErrorCode::NotAuthorized) UgcTermsGate::Invalidate();
    co_return result;
}

// The popup lays these out from left to right, and 0 days means that removal is off.
// BuildManagePolicyOptions loops over exactly four entries with fixed places, so a new choice
// needs changes there too.
const struct {
    int days;
    const char* label;
} kPolicyOptions[] = {{0, "OFF"}, {3, "3 DAYS"}, {5, "5 DAYS"}, {7, "7 DAYS"}};

// The new label equals the idle text that KickMember hands to RunModalAction, so a failed removal
// brings back CONFIRM KICK and not the first wording.
void AskToConfirmKick(Widget kick, Widget note, const std::string& name) {
    note.SetText("Are you sure? " + name + " will be removed from the guild.");
    note.With<Text>().Edit().color = {1, 0.62f, 0.55f, 1};
    kick.SetText("CONFIRM KICK");
}

// Exceptions stop here because this runs inside RunModalAction's success step: one that escaped
// would skip the rebuild and show the retry message for a member who is already removed. Without a
// guild in the answer the count is sent as -1.
void TrackMemberKicked(const std::string& role, const GuildOpResult& result) {
    try {
        AnalyticsTracker::Track(
            "guild_member_kicked",
            {{"target_role", role},
             {"guild_members_left", result.guild ? static_cast<int64_t>(result.guild->members.size()) : -1}});
    } catch (const std::exception& error) {
        Log::Warning("[GuildScreen] Kick analytics failed: {}", error.what());
    }
}

// Reports the old and the new rule with the number of members the new one reaches, or -1 when the
// answer carries no guild. As with kicks, a tracking failure is only logged, so it cannot turn a
// saved policy into a failed one.
void TrackPolicyUpdated(int previous, int days, const GuildOpResult& result) {
    try {
        AnalyticsTracker::Track("guild_inactivity_policy_updated",
                                {{"previous_days", previous},
                                 {"inactive_kick_days", days},
                                 {"eligible_members", result.guild ? result.guild->inactiveKickEligibleCount : -1}});
    } catch (const std::exception& error) {
        Log::Warning("[GuildScreen] Policy analytics failed: {}", error.what());
    }
}

}  // namespace

// The callers fill this by position, so the order of the fields is part of the contract: a field
// inserted in the middle would shift the texts after it.
struct GuildScreenController::ActionTexts {
    // The action button's label at rest, put back when the operation fails and the popup stays
    // open.
    std::string idle;
    std::string pending;
    std::string success;
    std::string failure;
    bool failureWhenEmpty = false;  // the default text also stands in for an empty message
    // A prefix for the log line, followed directly by the exception's text, hence the colon and
    // space at the end of the callers' strings.
    std::string log;
    // Shown after an exception, whereas failure is for an answer that refuses.
    std::string retry;
};

// The common course of the popups' operations: lock the buttons, await the call, then close and
// rebuild on success or unlock on failure. All parameters are taken by value because the coroutine
// still uses them after its caller has returned. Secondary and input may be empty widgets, and
// onSuccess may be an empty function.
Task<> GuildScreenController::RunModalAction(Widget modal, Widget action, Widget secondary, Widget input,
                                             ActionTexts texts, std::function<Task<GuildOpResult>()> call,
                                             std::function<void(const GuildOpResult&)> onSuccess,
                                             std::shared_ptr<bool> inFlight) {
    // The flag is shared with the popup's close handlers, and in some popups with a second action,
    // so one press blocks the others until the answer has been handled.
    if (*inFlight) co_return;
    // Remembers which account started the operation. The answer is compared with it after the
    // wait, as the player may have switched accounts by then.
    const auto scope = CaptureGuildUiAccountScope();
    if (!scope) {
        Toast::Show("Guild account is not ready. Please try again.", 2.5f);
        // Returning here leaves the flag and the buttons as they were, so the player can simply
        // press again.
        co_return;
    }
    *inFlight = true;
    // Records that this call destroyed the popup itself, so the unlocking at the end leaves it
    // alone.
    bool modalClosed = false;
    SetGuildModalPendingState(action, secondary, input, true, texts.idle, texts.pending);
    const auto stillThere = [this, modal] { return IsAlive() && _root && modal; };
    try {
        const GuildOpResult result = co_await call();
        // With the screen or the popup gone, the answer is dropped: no message, no rebuild and no
        // onSuccess, even if the service carried the operation out.
        if (!stillThere()) {
            *inFlight = false;
            co_return;
        }
        // An answer for the previous account closes the popup without a word, since its result
        // does not concern the account now signed in.
        if (!GuildUiAccountScopeIsCurrent(scope)) {
            modalClosed = true;
            modal.Destroy();
        } else if (result.success) {
            modalClosed = true;
            // Runs before the popup is destroyed and the screen rebuilt, and still inside the try:
            // an exception from it would be reported as a failure of the operation.
            if (onSuccess) onSuccess(result);
            Toast::Show(texts.success, 2.5f);
            modal.Destroy();
            // Rebuilding comes last, once the popup is gone, so the screen is drawn from the guild
            // as the operation left it.
            BuildScreen();
        } else {
            const bool useDefault = texts.failureWhenEmpty ? result.message.empty() : false;
            Toast::Show(useDefault ? texts.failure : OrElse(result.message, texts.failure), 2.5f);
        }
    } catch (const std::exception& error) {
        // An exception is logged and shown only to the account that started the operation; after a
        // switch the popup is just closed.
        if (GuildUiAccountScopeIsCurrent(scope)) {
            Log::Warning("[GuildScreen] {}{}", texts.log, error.what());
            if (stillThere()) Toast::Show(texts.retry, 2.5f);
        } else {
            modalClosed = true;
            if (modal) modal.Destroy();
        }
    }
    *inFlight = false;
    // Only a refusal or an exception with the popup still open gets here with work to do: the
    // buttons and the input unlock and the idle label returns for another try.
    if (!modalClosed && stillThere())
        SetGuildModalPendingState(action, secondary, input, false, texts.idle, texts.pending);
}

void GuildScreenController::ShowAnnouncementPopup(GuildPtr guild) {
    if (!UgcTermsGate::IsAccepted()) {
        // The guild is carried through the terms dialog, so accepting them opens the popup for the
        // same guild. The Ref is tested because the screen may have closed meanwhile.
        UgcTermsGate::EnsureAccepted([self = Ref<GuildScreenController>(this), guild] {
            if (self) self->ShowAnnouncementPopup(guild);
        });
        return;
    }
    const Widget modal = Modal("AnnounceModal", 0.75f, {900, 520});
    const Widget box = modal["Box"];
    NewText(box, "GUILD ANNOUNCEMENT", 44, CREAM_GOLD, true).Top({820, 60}, {0, -30});
    NewText(box, "Post a notice all guild members will see.", 26, SOFT_GRAY, false).Top({820, 40}, {0, -96});
    const Widget input = MakeInputField(box, "Type your announcement...", kAnnouncementLimit).Top({760, 70}, {0, -170});
    // The present announcement is offered for editing; without a guild the field starts empty.
    Ref<qv::InputField>(input)->SetTextWithoutNotify(guild ? guild->announcement : "");
    auto inFlight = std::make_shared<bool>(false);
    const Widget cancel = MakeBigButton(box, "Cancel", kWhite, [modal, inFlight] {
        if (!*inFlight) modal.Destroy();
    });
    cancel.Bottom({240, 90}, {140, 40}).Sliced(OrElse(_art.inviteButtonFrame, _art.btnDark));
    CloseOnBack(modal, cancel);
    // The button is created with no handler and gets it two lines later, because the handler
    // captures the button itself to relabel and lock it.
    Widget save = MakeBigButton(box, "SAVE", kWhite, {});
    save.Bottom({240, 90}, {-140, 40});
    save.Button(this, [this, modal, save, cancel, input, inFlight] {
        // The text is copied at the press, so the request does not depend on the field, which is
        // locked and may be destroyed during the wait.
        const std::string text = Ref<qv::InputField>(input)->GetText();
        RunModalAction(
            modal, save, cancel, input,
            {"SAVE", "SAVING...", "Announcement updated", "Update failed", false,
             "Announcement update failed: ", "Could not update the announcement. Please try again."},
            [text] { return SaveAnnouncementAsync(text); }, {}, inFlight);
    });
    KeepTopBarOnTop();
}

void GuildScreenController::ShowLeaveGuildPopup() {
    const Widget modal = Modal("LeaveGuildModal", 0.75f, {860, 440});
    const Widget box = modal["Box"];
    NewText(box, "LEAVE GUILD?", 48, CREAM_GOLD, true).Top({780, 64}, {0, -40});
    Widget line = NewText(box, "You will lose access to this guild until you join another one.", 28, SOFT_GRAY, false);
    line.Top({760, 90}, {0, -120}).With<Text>().Edit().wrap = true;
    auto inFlight = std::make_shared<bool>(false);
    const Widget cancel = MakeBigButton(box, "Cancel", kWhite, [modal, inFlight] {
        // Cancel does nothing while the request runs, so the popup stays to show a failure.
        if (!*inFlight) modal.Destroy();
    });
    cancel.Bottom({260, 90}, {150, 40}).Sliced(OrElse(_art.inviteButtonFrame, _art.btnDark));
    CloseOnBack(modal, cancel);
    Widget leave = MakeBigButton(box, "Leave Guild", kWhite, {});
    leave.Bottom({260, 90}, {-150, 40}).Sliced(OrElse(_art.btnRed, _art.btnDark));
    // Leave has no input field, so an empty widget stands in its place in the call.
    leave.Button(this, [this, modal, leave, cancel, inFlight] {
        RunModalAction(
            modal, leave, cancel, {}, LeaveTexts(), [] { return GuildManager::LeaveGuildAsync(); }, {}, inFlight);
    });
    KeepTopBarOnTop();
}

// The member is taken by value because the kick handler uses it long after this function has
// returned. The guild serves only as a precondition: without one no popup opens.
void GuildScreenController::ShowMemberActionPopup(GuildPtr guild, GuildMember member) {
    if (!guild) return;
    const Widget modal = Modal("MemberActionModal", 0.78f, {860, 560});
    const Widget box = modal["Box"];
    Widget title = NewText(box, ToUpper(member.name), 44, kWhite, true, true);
    title.Top({780, 60}, {0, -30}).Gradient({1, 0.96f, 0.78f, 1}, {0.82f, 0.58f, 0.2f, 1});
    title.With<Text>().Edit().minSize = 28;
    BuildMemberInfoCard(box, member);
    // The note is built before the buttons because the first press of Kick Member rewrites it into
    // the question.
    const Widget note =
        NewText(box, "Removing a member frees the slot immediately.\nThey can join another guild right away.", 26,
                SOFT_GRAY, false, true);
    note.Top({760, 90}, {0, -236}).With<Text>().Edit().wrap = true;
    note.With<Text>().Edit().maxLines = 2;
    BuildMemberActionButtons(box, modal, note, member);
    KeepTopBarOnTop();
}

void GuildScreenController::BuildMemberInfoCard(const Widget& box, const GuildMember& member) const {
    const Widget card = box.Add("InfoCard").Top({760, 100}, {0, -110});
    card.Sliced(OrElse(_art.cardBg, _art.statBg), {0.62f, 0.68f, 0.82f, 0.85f}, MG_ROW);
    // Only the officer rank gets the shield and the blue tone; any other rank is drawn with the
    // avatar icon and the pale colour.
    const bool officer = member.rolePriority == GuildMember::kOfficer;
    const Color roleColor = officer ? Color{0.68f, 0.84f, 1, 1} : Color{0.92f, 0.9f, 0.96f, 1};
    Icon(card, officer ? _art.iconShield : _art.iconAvatar, 44, officer ? roleColor : kWhite).Left({44, 44}, {20, 0});
    NewText(card, member.RoleLabel(), 28, roleColor, true).Left({180, 60}, {76, 0});
    Icon(card, _art.trophy, 40, {1, 0.82f, 0.3f, 1}).Left({40, 40}, {290, 0});
    // A power below 1 is shown as "--" instead of a number, so a member with 0 does not read as
    // having a real score.
    NewText(card, member.power < 1 ? "--" : GuildViewRules::FormatCompact(member.power), 28, kWhite, true)
        .Left({160, 60}, {340, 0});
    // Worked out once, from the clock at the moment of opening; the card does not follow later
    // changes.
    const bool online = GuildViewRules::MemberIsOnline(member, LocalPlayerName(), Clock::UtcNow());
    NewText(card, online ? "Online" : "Offline", 28, online ? Color{0.6f, 0.94f, 0.58f, 1} : SOFT_GRAY, true)
        .Right({200, 60}, {-20, 0});
}

void GuildScreenController::BuildMemberActionButtons(const Widget& box, const Widget& modal, const Widget& note,
                                                     const GuildMember& member) {
    auto inFlight = std::make_shared<bool>(false);
    // Kept apart from inFlight because it outlasts a request: once the question has been asked it
    // stays asked, and after a failed removal a single press tries again.
    auto confirming = std::make_shared<bool>(false);
    const Widget close = MakeBigButton(box, "Close", kWhite, [modal, inFlight] {
        if (!*inFlight) modal.Destroy();
    });
    close.Bottom({260, 90}, {150, 40});
    CloseOnBack(modal, close);
    if (!_art.btnBlue.empty())
        close.Sliced(_art.btnBlue);
    else
        close.Sliced(OrElse(_art.inviteButtonFrame, _art.btnDark));
    Widget kick = MakeBigButton(box, "Kick Member", kWhite, {});
    kick.Bottom({260, 90}, {-150, 40});
    // With the red sprite missing, the button keeps its default shape and takes the red tint, so
    // it still stands out as the destructive choice.
    if (!_art.btnRed.empty()) {
        kick.Sliced(_art.btnRed);
    } else {
        kick.Tint(kLeaveTint);
    }
    // The first press asks again; the second removes the member.
    kick.Button(this, [this, modal, kick, close, note, inFlight, confirming, member] {
        // Nothing is sent on the first press. It only changes the note and the label, and Close
        // still works as the way back.
        if (*confirming) {
            KickMember(modal, kick, close, member, inFlight);
        } else if (!*inFlight) {
            *confirming = true;
            AskToConfirmKick(kick, note, member.name);
        }
    });
}

void GuildScreenController::KickMember(Widget modal, Widget kick, Widget close, const GuildMember& member,
                                       std::shared_ptr<bool> inFlight) {
    // The reference is used only to build the texts before this function returns. What the request
    // needs later, the player's id and the role, is copied into the lambdas.
    const std::string& name = member.name;
    const std::string role = member.RoleLabel();
    RunModalAction(
        modal, kick, close, {},
        {"CONFIRM KICK", "REMOVING...", name + " was removed from the guild", "Could not remove the member", true,
         "Kick member failed: ", "Could not remove the member. Please try again."},
        [id = member.playerId] { return GuildManager::KickMemberAsync(id); },
        [role](const GuildOpResult& result) { TrackMemberKicked(role, result); }, inFlight);
}

void GuildScreenController::ShowApplicationPopup(GuildApplicant applicant) {
    const Widget modal = Modal("ApplicationModal", 0.75f, {860, 460});
    const Widget box = modal["Box"];
    NewText(box, "APPLICATION", 48, CREAM_GOLD, true).Top({780, 64}, {0, -40});
    // An applicant without a name appears as "A player", both in the question and in the message
    // after the decision.
    const std::string name = OrElse(applicant.name, "A player");
    Widget line = NewText(box, fmt::format("{} (Lv {}) asks to join the guild.", name, applicant.playerLevel), 28,
                          SOFT_GRAY, false, true);
    line.Top({760, 90}, {0, -130}).With<Text>().Edit().wrap = true;
    auto inFlight = std::make_shared<bool>(false);
    Widget refuse = MakeBigButton(box, "Refuse", kWhite, {});
    refuse.Bottom({260, 90}, {-150, 40});
    if (!_art.btnRed.empty()) refuse.Sliced(_art.btnRed);
    Widget approve = MakeBigButton(box, "Approve", kWhite, {});
    approve.Bottom({260, 90}, {150, 40});
    // Both answers run through this one lambda. The pressed button is the action that changes its
    // label, the other is locked as the secondary, and the shared flag keeps a second answer from
    // being sent while the first is under way.
    const auto review = [this, modal, inFlight, id = applicant.playerId, name](Widget action, Widget other, bool yes) {
        RunModalAction(
            modal, action, other, {},
            {yes ? "Approve" : "Refuse", yes ? "APPROVING..." : "REFUSING...",
             yes ? name + " joined the guild" : name + "'s application was declined",
             "Could not review the application", true,
             "Application review failed: ", "Could not review the application. Please try again."},
            [id, yes] { return GuildManager::ReviewApplicationAsync(id, yes); }, {}, inFlight);
    };
    // The handlers are attached once both buttons exist, because each has to lock the other.
    approve.Button(this, [review, approve, refuse] { review(approve, refuse, true); });
    // An application waits for an answer, which the back key does not give.
    BackKey::Hold(modal);
    refuse.Button(this, [review, approve, refuse] { review(refuse, approve, false); });
    KeepTopBarOnTop();
}

// The settings popup's choice of policy and its buttons, shared by their handlers.
struct GuildScreenController::ManagePopupState {
    // The choice highlighted now. It reaches the service only when Save Policy is pressed.
    int selectedDays = 0;
    // The rule in force when the popup opened. Save Policy stays locked while the choice equals
    // it, and it is sent to analytics as the previous value.
    int savedDays = 0;
    int eligible = 0;  // the members whom the saved policy already reaches
    // Each action has its own flag, held by pointer because RunModalAction shares and clears it.
    // Busy joins the two, so that a save blocks leaving and the other way round.
    std::shared_ptr<bool> policySaveInFlight = std::make_shared<bool>(false);
    std::shared_ptr<bool> leaveInFlight = std::make_shared<bool>(false);
    // Keyed by the number of days, which lets the redraw compare each key directly with
    // selectedDays.
    std::map<int, Widget> policyButtons;
    Widget eligibleNote;
    Widget save;
    Widget leave;
    Widget cancel;

    bool Busy() const { return *policySaveInFlight || *leaveInFlight; }
    // While one action runs, the other and the policy choices wait.
    void LockOthers(bool locked, const Widget& other) const {
        // The caller passes the action it is not running: a save locks Leave Guild, and leaving
        // locks Save Policy. The running button and Cancel are left to RunModalAction.
        other.Interactable(!locked);
        for (const auto& [days, button] : policyButtons) button.Interactable(!locked);
    }
};

// Shared by the leave popup and the settings popup, so both word the operation alike. Their idle
// button labels must match the first entry, which is put back after a failure.
GuildScreenController::ActionTexts GuildScreenController::LeaveTexts() {
    return {"Leave Guild",
            "LEAVING...",
            "Left guild",
            "Failed to leave",
            false,
            "Leave guild failed: ",
            "Could not leave the guild. Please try again."};
}

void GuildScreenController::ShowManagePopup() {
    const GuildPtr guild = GuildManager::CachedCurrentGuild();
    // Checked against the cached guild each time the popup opens. A missing guild gets the same
    // message as a member who is not the leader.
    if (!guild || !IsLocalPlayerLeader(*guild)) {
        Toast::Show("Only the Guild Master can change guild settings.", 2.5f);
        return;
    }
    const Widget modal = Modal("ManageModal", 0.75f, {1000, 900});
    const Widget box = modal["Box"];
    BuildManageIntro(box);
    auto state = std::make_shared<ManagePopupState>();
    // Both start from the same normalized value, so the popup opens with nothing to save and Save
    // Policy locked until another rule is picked.
    state->selectedDays = state->savedDays = GuildInactivityPolicy::Normalize(guild->inactiveKickDays);
    state->eligible = guild->inactiveKickEligibleCount;
    BuildManagePolicyOptions(box, state);
    BuildManageLifecycleNotice(box, *guild);
    BuildManageButtons(box, modal, state);
    // Has to follow the builders: it writes to the policy buttons, the note and the save button,
    // which exist only now.
    RefreshManagePopup(*state);
    KeepTopBarOnTop();
}

void GuildScreenController::BuildManageIntro(const Widget& box) const {
    PopupFrame::TitleBand(box, "GUILD SETTINGS", 640);
    NewText(box, "Set how the guild handles inactive members.", 26, SOFT_GRAY, false).Top({900, 40}, {0, -96});
    NewText(box, "REMOVE INACTIVE MEMBERS", 28, CREAM_GOLD, true).Top({900, 40}, {0, -156});
    Widget explain = NewText(box,
                             "Choose when inactive members are removed automatically. The Guild Master is excluded "
                             "from this setting.",
                             24, SOFT_GRAY, false);
    explain.Top({860, 70}, {0, -200}).With<Text>().Edit().wrap = true;
    explain.With<Text>().Edit().maxLines = 2;
}

void GuildScreenController::BuildManagePolicyOptions(const Widget& box,
                                                     const std::shared_ptr<ManagePopupState>& state) {
    const Widget options = box.Add("PolicyOptions").Top({880, 70}, {0, -286});
    // The count matches kPolicyOptions. Buttons 200 wide start at 10, 230, 450 and 670, so the
    // last ends at 870 inside the 880 of the row.
    for (int i = 0; i < 4; ++i) {
        const int days = kPolicyOptions[i].days;
        const Widget button = MakeMiniButton(options, kPolicyOptions[i].label, [this, state, days] {
            // The buttons are also locked during an action; this check covers a press that still
            // arrives.
            if (state->Busy()) return;
            // A press changes only the local choice, then the redraw moves the highlight, picks
            // the note and locks or unlocks Save Policy.
            state->selectedDays = days;
            RefreshManagePopup(*state);
        });
        button.Left({200, 64}, {i * 220.0f + 10, 0});
        state->policyButtons[days] = button;
    }
    // Left empty here, because RefreshManagePopup picks its words and colour from the chosen rule.
    state->eligibleNote = NewText(box, "", 24, SOFT_GRAY, false);
    state->eligibleNote.Top({900, 40}, {0, -372});
}

void GuildScreenController::BuildManageLifecycleNotice(const Widget& box, const GuildRecord& guild) const {
    const Widget notice = box.Add("LifecycleNotice").Top({880, 150}, {0, -426});
    notice.Sliced(OrElse(_art.cardBg, _art.statBg), {0.46f, 0.55f, 0.78f, 0.72f}, MG_ROW);
    // A message standing as the settings open, as the word that the announcement was saved, keeps below its edge.
    notice.With<ToastKeepOut>();
    std::string noticeText =
        "Leadership transfers after 7 inactive days to the highest-ranked active member.\nA guild closes after 7 days "
        "with no active members.";
    // The third line appears only when the guild record names a successor.
    if (!guild.successorName.empty()) noticeText += "\nCurrent active successor: " + guild.successorName + ".";
    Widget noticeLine = NewText(notice, noticeText, 22, kWhite, false, true);
    noticeLine.Stretch(16).With<Text>().Edit().wrap = true;
}

void GuildScreenController::BuildManageButtons(const Widget& box, const Widget& modal,
                                               const std::shared_ptr<ManagePopupState>& state) {
    state->save = MakeBigButton(box, "Save Policy", kWhite, {});
    state->save.Bottom({280, 90}, {-310, 40});
    state->leave = MakeBigButton(box, "Leave Guild", kWhite, {});
    state->leave.Bottom({280, 90}, {0, 40}).Sliced(OrElse(_art.btnRed, _art.btnDark));
    state->cancel = MakeBigButton(box, "Cancel", kWhite, [modal, state] {
        // Closing waits for both actions, a save as well as leaving, because either one needs the
        // popup to show its failure.
        if (!state->Busy()) modal.Destroy();
    });
    state->cancel.Bottom({280, 90}, {310, 40}).Sliced(OrElse(_art.inviteButtonFrame, _art.btnDark));
    CloseOnBack(modal, state->cancel);
    // Goes through Cancel's own handler, so the corner button obeys the same Busy check.
    PopupFrame::CloseButton(box, [cancel = state->cancel] { Ref<Button>(cancel)->Click(); }).Named("CloseX");
    state->save.Button(this, [this, modal, state] { SaveManagePolicy(modal, state); });
    state->leave.Button(this, [this, modal, state] { LeaveFromManagePopup(modal, state); });
}

// Draws the whole popup from the state and changes nothing in it, so it can be called after each
// choice and each finished action.
void GuildScreenController::RefreshManagePopup(const ManagePopupState& state) const {
    for (const auto& [days, button] : state.policyButtons) {
        const bool on = days == state.selectedDays;
        if (on && !_art.btnGold.empty()) {
            button.Sliced(_art.btnGold);
        } else {
            // Without the gold sprite the chosen button shares the others' face, and a white tint
            // and gold label tell it apart.
            button.Sliced(OrElse(_art.btnBlue, _art.btnDark), on ? kWhite : Color{0.62f, 0.66f, 0.78f, 0.9f},
                          CARD_DARK);
        }
        button["Label"].With<Text>().Edit().color = on ? CREAM_GOLD : SOFT_GRAY;
    }
    std::string note = "The saved rule applies to existing inactivity immediately.";
    Color color{1, 0.78f, 0.48f, 1};
    if (state.selectedDays == 0) {
        note = "Automatic inactive-member removal is off.";
        // The eligible count belongs to the saved rule, so it is shown only while that rule is
        // chosen. With 5 days saved and 2 members eligible, choosing 5 says that 2 members meet
        // the rule, while choosing 3 falls back to the general sentence.
        color = SOFT_GRAY;
    } else if (state.selectedDays == state.savedDays && state.eligible > 0) {
        note = state.eligible == 1
                   ? "1 member currently meets this rule and may be removed."
                   : fmt::format("{} members currently meet this rule and may be removed.", state.eligible);
        color = {1, 0.68f, 0.42f, 1};
    }
    state.eligibleNote.SetText(note);
    state.eligibleNote.With<Text>().Edit().color = color;
    const bool unchanged = state.selectedDays == state.savedDays;
    // Locked for two reasons, and only one is explained: an unchanged choice gets a sentence,
    // while a running action gets an empty one because the button already shows its progress.
    LockedButton::Set(state.save, state.Busy() || unchanged,
                      OrElse(_art.btnGreen, OrElse(_art.inviteButtonFrame, _art.btnDark)),
                      state.Busy() ? "" : "This rule is the one in force: choose another to save it.");
}

void GuildScreenController::SaveManagePolicy(Widget modal, std::shared_ptr<ManagePopupState> state) {
    // Nothing is sent for a rule that is already in force, nor while another action runs.
    if (state->Busy() || state->selectedDays == state->savedDays) return;
    // Both values are copied before the wait, so the request, the message and the analytics agree
    // on the rule that was chosen at the press.
    const int days = state->selectedDays;
    const int previous = state->savedDays;
    // Locked before the request starts; the step given to AfterModalAction below undoes it.
    // Without that step a failed save would leave the policy choices and Leave Guild locked.
    state->LockOthers(true, state->leave);
    const std::string success = days == 0 ? "Automatic member removal turned off"
                                          : fmt::format("Inactive members will be removed after {} days", days);
    Task<> run = RunModalAction(
        modal, state->save, state->cancel, {},
        {"Save Policy", "SAVING...", success, "Could not save the inactivity policy", true,
         "Inactivity policy update failed: ", "Could not save the inactivity policy. Please try again."},
        [days] { return GuildManager::SetInactivityPolicyAsync(days); },
        [days, previous](const GuildOpResult& result) { TrackPolicyUpdated(previous, days, result); },
        state->policySaveInFlight);
    AfterModalAction(std::move(run), modal, [this, state] {
        state->LockOthers(false, state->leave);
        // By now the in-flight flag is cleared, so the redraw judges Save Policy by the choice
        // alone and offers it again after a failure.
        RefreshManagePopup(*state);
    });
}

void GuildScreenController::LeaveFromManagePopup(Widget modal, std::shared_ptr<ManagePopupState> state) {
    if (state->Busy()) return;
    state->LockOthers(true, state->save);
    // The task is kept and handed on, unlike in the simple leave popup, because this popup has
    // more to unlock than RunModalAction knows about.
    Task<> run = RunModalAction(
        modal, state->leave, state->cancel, {}, LeaveTexts(), [] { return GuildManager::LeaveGuildAsync(); }, {},
        state->leaveInFlight);
    AfterModalAction(std::move(run), modal, [this, state] {
        state->LockOthers(false, state->save);
        RefreshManagePopup(*state);
    });
}

// Waits for the action and then runs the follow-up only if the screen and the popup still exist.
// It therefore serves the cases where the popup stays open: a refusal, an exception, or an account
// that was not ready, where RunModalAction returns at once. After a success the popup has been
// destroyed and nothing is left to unlock.
Task<> GuildScreenController::AfterModalAction(Task<> run, Widget modal, Action then) {
    co_await run;
    if (IsAlive() && modal) then();
}

}  // namespace qv
