/*
 * Lists the known story scenes under two headings and lets the player replay those already seen.
 * Show opens the window and AddSection fills it with a row for each scene. Whether a scene has
 * been seen is read once, as its row is built, so an open log does not change. A replay closes the
 * log and hands the scene's id to StoryTrigger.
 */
#include "tutorial/story/story_log_popup.h"

#include "analytics/analytics_tracker.h"
#include "engine/ui/ui.h"
#include "tutorial/story/story_progress.h"
#include "tutorial/story/story_trigger.h"
#include "tutorial/story/story_window.h"
#include "ui/common/popup_frame.h"

namespace qv::StoryLogPopup {
namespace {

using StoryProgress::KnownSequence;

// Below the dialogue player's 9000, so a scene is drawn above this window.
constexpr int kSortingOrder = 6800;

void AddRow(const StoryWindow& log, const KnownSequence& sequence) {
    const bool seen = StoryProgress::HasSeen(sequence.id);
    const Widget row = log.list.Add(fmt::format("Row_{}", sequence.id)).Preferred({-1, 76});
    row.Sliced(seen ? "ui/row" : "ui/inset")
        .Label(sequence.label,
               {.size = 26, .color = seen ? kWhite : StoryWindow::kLockedText, .align = Align::Left, .italic = !seen},
               {24, 0, 250, 0});
    // An unseen row ends here with its lock text and gets no replay button.
    if (!seen) {
        row.Add("Lock")
            .Right({220, 40}, {-24, 0})
            .Text(
                "🔒 NOT YET SEEN",
                {.size = 20, .color = StoryWindow::kLockedText, .align = Align::Right, .wrap = false, .italic = true});
        return;
    }
    // Holds its own copies of the root handle and the id, because `log` is a local of Show and is
    // gone by the time the button is tapped.
    const auto replay = [root = log.root, id = sequence.id] {
        root.Destroy();
        StoryTrigger::PlayById(id);
    };
    row.Add("PlayBtn")
        .Right({180, 56}, {-12, 0})
        .Button("ui/button_green", log.root.AsOwner(), replay)
        .Label("REPLAY ▶", {.size = 22, .bold = true});
}

// The title also names the heading's widget, so two sections should not share one.
void AddSection(const StoryWindow& log, const std::string& title, std::span<const KnownSequence> sequences) {
    log.list.Add("Hdr_" + title)
        .Preferred({-1, 56})
        .Label(title, {.size = 30, .color = {1, 0.86f, 0.42f, 1}, .align = Align::Left, .font = "font/display"},
               {20, 0});
    for (const KnownSequence& sequence : sequences) AddRow(log, sequence);
}

}  // namespace

void Show() {
    AnalyticsTracker::Track("story_log_opened", {{"schema_version", 1}});
    const StoryWindow log = StoryWindow::Open("StoryLogPopup", kSortingOrder, 1200, 170);
    PopupFrame::TitleBand(log.window, "STORY LOG", 620);
    log.window.Add("Subtitle")
        .Top({900, 32}, {0, -96})
        .Text("Tap any seen entry to replay", {.size = 24, .color = StoryWindow::kQuietText, .italic = true});
    AddSection(log, "CHAPTER INTROS", StoryProgress::ChapterIntros());
    AddSection(log, "BOSS ENCOUNTERS", StoryProgress::BossEncounters());
}

}  // namespace qv::StoryLogPopup
