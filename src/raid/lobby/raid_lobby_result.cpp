// The popup that greets the player in the lobby after a raid battle: what the attempt dealt, or why it was refused.
#include "raid/lobby/raid_lobby_controller.h"
#include "raid/rules/raid_result_texts.h"
#include "ui/common/popup_frame.h"

namespace qv {

namespace {

constexpr Color kGold{1, 0.82f, 0.3f, 1};
constexpr Color kInk{0.96f, 0.93f, 0.86f, 1};

// The label also names the row's widget. Label and value split the 760 in half: one stops 380 from
// the right edge, the other starts 380 from the left, so they do not overlap. Highlighting makes
// the row taller, gives it a gold band and turns the value gold.
void AddRow(Widget rows, const std::string& label, const std::string& value, bool highlighted) {
    Widget row = rows.Add(label).Preferred({760, highlighted ? 70.0f : 56.0f});
    if (highlighted) row.Image({kGold.r, kGold.g, kGold.b, 0.18f});
    const TextStyle style{
        .size = highlighted ? 32.0f : 28.0f, .bold = highlighted, .color = kInk, .align = Align::Left};
    row.Add("Label").Stretch({20, 0, 380, 0}).Text(label, style);
    TextStyle right = style;
    right.align = Align::Right;
    right.color = highlighted ? kGold : kInk;
    row.Add("Value").Stretch({380, 0, 20, 0}).Text(value, right);
}

}  // namespace

// No field remembers this popup. Its buttons hold the backdrop's handle by value, and destroying
// the backdrop removes everything built under it.
void RaidLobbyController::ShowResult(const RaidAttemptOutcome& outcome) {
    using RaidResultTexts::Short;
    Widget backdrop = _root.Add("ResultBackdrop").Stretch().Image({0, 0, 0, 0.82f}).CatchTaps();
    Widget panel = PopupFrame::Dress(backdrop.Add("ResultPanel").Centered({900, 680}));
    PopupFrame::TitleBand(panel, RaidResultTexts::Title(outcome), 640);
    panel.Add("Reason")
        .AlongTop(60, -96, 40)
        .Text(RaidResultTexts::ReasonLine(outcome),
              {.size = 26, .color = kInk, .minSize = 16, .italic = true, .literal = true});
    Widget rows = panel.Add("Rows").Stretch({70, 190, 70, 170}).Column({.spacing = 10});
    // Only a quarantined failure takes this branch. Any other failure falls through to the plain
    // popup with a single row and CONTINUE.
    const bool needsReview =
        !outcome.success && outcome.failureDisposition == RaidSubmitFailureDisposition::Quarantined;
    if (needsReview) {
        AddRow(rows, "Result status", "Support review", true);
        AddRow(rows, "Local outbox", "Preserved", false);
        AddRow(rows, "Hero reservation", "Remains locked", false);
        AddRow(rows, "Next step", "Retry explicitly", false);
        Widget retry = panel.Add("RetrySave").Bottom({300, 100}, {-170, 40}).Sliced("ui/button_green");
        // The popup is not closed here. Its backdrop is handed to the retry, which runs on after
        // the tap.
        retry.Button(this, [this, backdrop] { RetryQuarantinedAttemptAsync(backdrop); });
        retry.Label("RETRY SAVE", {.size = 32, .bold = true, .minSize = 20});
        Widget later = panel.Add("Later").Bottom({300, 100}, {170, 40}).Sliced("ui/button_gray");
        later.Button(this, [this, backdrop] {
            // A captured handle is const inside the lambda, so a copy is made to call Destroy on.
            // The lobby's retry button is then refreshed, so an attempt put off here can still be
            // retried from there.
            Widget(backdrop).Destroy();
            UpdateQuarantineRetryAction();
        });
        later.Label("LATER", {.size = 32, .bold = true});
        // The corner button clicks LATER rather than destroying the popup itself, so both ways out
        // refresh the retry button.
        PopupFrame::CloseButton(panel, [later] { Ref<Button>(later)->Click(); });
        // Leaving here keeps CONTINUE from being placed over the two buttons at the bottom.
        return;
    }
    if (outcome.success) {
        AddRow(rows, "Damage this attempt", Short(outcome.damageDealt), false);
        AddRow(rows, "Your total damage", Short(outcome.newPersonalTotal), true);
        AddRow(rows, "Boss HP remaining", outcome.bossDefeated ? "DEFEATED" : Short(outcome.newRemainingHP), false);
        // A count below 1 reads "None this attempt", and 2 reads "+2 unlocked".
        AddRow(rows, "New reward tiers",
               outcome.newTiersUnlocked < 1 ? "None this attempt"
                                            : "+" + std::to_string(outcome.newTiersUnlocked) + " unlocked",
               false);
    } else {
        // A refused attempt has no totals to show, so this one row takes the place of the four.
        AddRow(rows, "Damage counted", "None", true);
    }
    Widget close = panel.Add("Continue").Bottom({340, 100}, {0, 40}).Sliced("ui/button_green");
    close.Button(this, [backdrop] { Widget(backdrop).Destroy(); });
    PopupFrame::CloseButton(panel, [backdrop] { Widget(backdrop).Destroy(); });
    close.Label("CONTINUE", {.size = 36, .bold = true});
}

}  // namespace qv
