/*
 * Adds one recommendation to the defeat screen and reports how the player answers that screen.
 * TryBuild first removes what an earlier call left, gathers the facts into a Screen, attaches a
 * tracker and reports the opening; the row follows only if there is a remedy. The tracker sits on
 * the panel's content and hears of the retry and continue buttons through the event for all
 * clicks, and of the row through the row's own handler. Remove takes down both the row and the
 * tracker.
 */
#include "battle/scene/result/defeat_rescue_panel.h"

#include <cmath>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/json.h"
#include "base/log.h"
#include "base/strings.h"
#include "battle/scene/result/victory_result_panel.h"
#include "campaign/campaign_context.h"
#include "engine/tween/tween.h"
#include "platform/prefs.h"

namespace qv::DefeatRescuePanel {
namespace {

constexpr float kHintSeconds = 6;

// The facts behind the reports, copied when the screen opens, so that the opening and the player's
// answer describe the same defeat.
struct Screen {
    DefeatReason::Result reason;
    int chapterNum = 0;
    int stageNum = 0;
    std::string stageId;
    std::string battleType;
    int partySize = 0;

    // A card needs a title to show and an action to run; with either missing, the screen gives the
    // reason alone.
    bool HasRecommendation() const { return !reason.cardTitle.empty() && reason.action; }
};

void TrackInteraction(const char* action, const char* interactionSource, const Screen& screen) {
    EventBody fields{{"action", action},
                     {"interaction_source", interactionSource},
                     {"reason_code", screen.reason.code},
                     {"reason_cta", ToString(screen.reason.cta)},
                     {"party_size", screen.partySize},
                     {"chapter", screen.chapterNum},
                     {"stage", screen.stageNum},
                     {"stage_id", screen.stageId},
                     {"battle_type", screen.battleType},
                     {"has_recommendation", screen.HasRecommendation()},
                     {"rescue_ui_version", 2}};
    DefeatReason::AppendTelemetry(fields, screen.reason, GameServices::Player().get(), screen.stageId,
                                  screen.battleType);
    AnalyticsTracker::Track("defeat_rescue", std::move(fields));
}

// Reports the first thing that the player does on the screen, and nothing after it.
class DefeatRescueOutcomeTracker : public Component {
public:
    DefeatRescueOutcomeTracker(const VictoryResultPanel& host, Screen screen)
        : _retryButton(host.retryButton), _continueButton(host.continueButton), _screen(std::move(screen)) {}

    void TrackRecommendationClicked() { TrackTerminal("clicked", "recommendation_card"); }

private:
    // Not the buttons' own events, whose listeners the scene replaces.
    void OnCreate() override {
        Button::AnyClicked().Subscribe(this, [this](Button& button) {
            // The event brings the clicks of other buttons too, so the two that matter are told
            // apart by address.
            if (&button == _retryButton.Get()) TrackTerminal("retry_clicked", "retry_button");
            if (&button == _continueButton.Get()) TrackTerminal("exit_clicked", "continue_button");
        });
    }

    void TrackTerminal(const char* action, const char* source) {
        // The flag is raised with the first report: a click on the card followed by a click on
        // retry sends "clicked" and no "retry_clicked".
        if (!std::exchange(_terminalInteractionTracked, true)) TrackInteraction(action, source, _screen);
    }

    Ref<Button> _retryButton;
    Ref<Button> _continueButton;
    Screen _screen;
    bool _terminalInteractionTracked = false;
};

// Retry has no case of its own and takes the default, on which TryBuild relies for the retry
// button's text.
const char* ActionLabel(DefeatCta cta) {
    switch (cta) {
        case DefeatCta::EditSquad: return "EDIT SQUAD";
        case DefeatCta::UpgradeGear: return "UPGRADE NOW";
        case DefeatCta::Sweep: return "SWEEP NOW";
        default: return "TRY AGAIN";
    }
}

const char* ActionIcon(DefeatCta cta) {
    switch (cta) {
        case DefeatCta::EditSquad: return "icon/heroes";
        case DefeatCta::UpgradeGear: return "icon/forge";
        case DefeatCta::Sweep: return "icon/energy";
        default: return "icon/power";
    }
}

// True the first time on this device.
bool TakeHint() {
    // The presence of the key counts, not its value. It is saved as the hint begins, so a hint
    // that is cut short does not come back.
    if (Prefs::HasKey(HINT_PREF)) return false;
    Prefs::SetInt(HINT_PREF, 1);
    Prefs::Save();
    return true;
}

void BobAsHint(const Widget& row) {
    // The sine is moved to 0..1 and fades out with time, so the row only grows and ends at its own
    // size. At 3 seconds of 6 the swell is at most 0.02.
    const auto bob = [row](float t) {
        row.Scale(1 + 0.04f * (0.5f + 0.5f * std::sin(5.4f * t)) * (1 - t / kHintSeconds));
    };
    // The value runs from 0 to 6 in 6 seconds, and only linear easing keeps it equal to the
    // seconds gone by, as the bob expects.
    Tween::Value(row.AsOwner(), 0, kHintSeconds, kHintSeconds, bob).Eased(Ease::Linear).Unscaled();
}

Widget BuildSingleRow(const Widget& parent, const DefeatReason::Result& reason) {
    // Remove finds the row by this name, so the two must change together.
    const Widget row = parent.Add("DefeatRescue").Centered({960, 200}, {0, -128}).AddTemplate("DefeatRescueRow");
    row["IconFrame/Icon"].Icon(ActionIcon(reason.cta));
    row["Title"].SetText(reason.cardTitle);
    row["Sub"].SetText(reason.cardSub);
    row["Action"].SetText(ActionLabel(reason.cta));
    return row;
}

}  // namespace

void Remove(VictoryResultPanel& host) {
    host.Content().Find("DefeatRescue").Destroy();
    if (auto* tracker = host.Content()->GetComponent<DefeatRescueOutcomeTracker>()) tracker->Destroy();
}

void TryBuild(VictoryResultPanel& host, const DefeatReason::Result& reason, int chapterNum, int stageNum,
              const std::string& stageId, const std::string& battleType) {
    if (!GameServices::Player()) return;
    Remove(host);
    // Without an id of its own, stage 2 of chapter 5 is reported as "5-2".
    const Screen screen{.reason = reason,
                        .chapterNum = chapterNum,
                        .stageNum = stageNum,
                        .stageId = OrElse(stageId, fmt::format("{}-{}", chapterNum, stageNum)),
                        .battleType = OrElse(battleType, "campaign"),
                        .partySize = static_cast<int>(CampaignContext::GetSelectedPartyIds().size())};
    // The tracker comes before the row, whose button is bound to it and calls it. It is also there
    // when no row follows, so that retry and exit are still reported.
    auto* tracker = &host.Content()->AddComponent<DefeatRescueOutcomeTracker>(host, screen);
    TrackInteraction(screen.HasRecommendation() ? "shown" : "reason_only", "defeat_screen", screen);
    if (!screen.HasRecommendation()) {
        if (reason.destination == "battle_retry") Widget(host.retryButton).SetText(ActionLabel(DefeatCta::Retry));
        return;
    }

    // The action is copied into the handler, because the reason belongs to the caller and may be
    // gone by the time of the click. The click is reported before the action runs, since the
    // action may lead away from this screen.
    const Widget row = BuildSingleRow(host.Content(), reason).Button(tracker, [tracker, action = reason.action] {
        tracker->TrackRecommendationClicked();
        action();
    });
    // Asked last, so that a screen without a row does not use up the hint.
    if (TakeHint()) BobAsHint(row);
}

}  // namespace qv::DefeatRescuePanel
