/*
 * Shows the top of the arena ladder in an overlay, with the player's own row added below when it
 * is not among them. Show creates the overlay and calls Build, which lays out the widgets and ends
 * by starting Refresh. Refresh waits for LadderManager::GetPage and fills the list through AddRow
 * and AddDivider. The panel can be closed during that wait, so what follows it first checks that
 * the panel is still alive.
 */
#include "arena/legacy/arena_leaderboard_panel.h"

#include "arena/ladder_manager.h"
#include "base/format.h"
#include "base/log.h"
#include "core/records/arena_records.h"
#include "engine/ui/ui.h"

namespace qv::legacy {
namespace {

TextStyle Bold(float size, Color color = kWhite, TextAlign align = TextAlign::Center) {
    return {.size = size, .bold = true, .color = color, .align = align, .wrap = false};
}

std::string OwnName(const LadderEntry& entry) {
    return entry.displayName.empty() ? "You" : entry.displayName + " (You)";
}

}  // namespace

QV_COMPONENT(ArenaLeaderboardPanel);

// The order of the tests matters: the player's own colour wins over the medal colours, and rank 1
// must be caught before the test for ranks under 4.
Color ArenaLeaderboardPanel::RowColor(int rank, bool isYou) {
    if (isYou) return {0.3f, 0.65f, 0.3f, 0.7f};
    if (rank == 1) return {0.85f, 0.7f, 0.2f, 0.4f};
    if (rank < 4) return {0.7f, 0.7f, 0.75f, 0.35f};
    if (rank <= 10) return {0.4f, 0.55f, 0.85f, 0.3f};
    return {0.2f, 0.18f, 0.28f, 0.55f};
}

// Each call builds a new overlay and does not look for one that is already open. It is kept across
// scene changes, so it stays until Close destroys it.
void ArenaLeaderboardPanel::Show() {
    Widget root = Widget::Overlay("ArenaLeaderboardPanel", 5600);
    root->KeepAcrossScenes();
    root.With<ArenaLeaderboardPanel>().Build();
}

void ArenaLeaderboardPanel::Close() { Widget(this).Destroy(); }

void ArenaLeaderboardPanel::Build() {
    Widget root(this);
    root.Add("Dim").Stretch().Image({0, 0, 0, 0.82f}).TapArea(this, &ArenaLeaderboardPanel::Close);
    // Catches taps on the panel itself, so that they do not reach the dimmed background behind it,
    // where a tap closes the leaderboard.
    Widget panel = root.Add("Panel").Centered({900, 980}).Image({0.1f, 0.1f, 0.16f, 0.995f}).CatchTaps();
    panel.Add("Header").Top({840, 60}, {0, -30}).Text("LEADERBOARD", Bold(44, {1, 0.92f, 0.7f, 1}));
    _playerRankText =
        panel.Add("PlayerRank").Top({840, 36}, {0, -100}).Text("Loading...", Bold(24, {0.78f, 0.82f, 0.95f, 1}));
    _content = panel.Add("Scroll")
                   .Centered({840, 700}, {0, 5})
                   .ScrollContent({.sensitivity = 30})
                   .Column({.spacing = 6,
                            .align = Align::Top,
                            .padding = 10,
                            .controlWidth = true,
                            .controlHeight = true,
                            .expandWidth = true})
                   .FitHeight();
    panel.Add("Close")
        .Bottom({300, 80}, {0, 40})
        .Image({0.32f, 0.34f, 0.42f, 1})
        .Button(this, &ArenaLeaderboardPanel::Close)
        .Add("L")
        .Stretch()
        .Text("CLOSE", Bold(28));
    // Must stay last: Refresh returns at once without _content and writes to _playerRankText
    // before its first wait.
    Refresh();
}

// Expects finished text, with the rank sign and the digit grouping already applied. A name too
// long for its column ends in an ellipsis instead of wrapping, which suits the fixed height of 66.
void ArenaLeaderboardPanel::AddRow(const std::string& rank, const std::string& name, const std::string& power,
                                   Color background) {
    Widget row = _content.Add("Row").Preferred({-1, 66}).MinSize({0, 66}).Image(background);
    row.Add("Rank").Left({120, 66}, {22, 0}).Pivot({0, 0.5f}).Text(rank, Bold(26, kWhite, TextAlign::Left));
    row.Add("Name")
        .Stretch({150, 0, 190, 0})
        .Text(name, {.size = 24,
                     .bold = true,
                     .color = {0.95f, 0.95f, 1, 1},
                     .align = TextAlign::Left,
                     .wrap = false,
                     .overflow = TextOverflow::Ellipsis,
                     .literal = true});
    row.Add("Power")
        .Right({180, 66}, {-22, 0})
        .Pivot({1, 0.5f})
        .Text(power, Bold(24, {1, 0.88f, 0.55f, 1}, TextAlign::Right));
}

// Marks the gap in ranks between the listed top and the player's own row.
void ArenaLeaderboardPanel::AddDivider() {
    Widget divider = _content.Add("Divider").Preferred({-1, 40}).MinSize({0, 40}).Image({0, 0, 0, 0.4f});
    divider.Add("L").Stretch().Text("·   ·   ·", Bold(28, {0.55f, 0.55f, 0.65f, 1}));
}

Task<> ArenaLeaderboardPanel::Refresh() {
    // A second call during a running load does nothing. Otherwise both would clear the list first
    // and then each add its rows, showing every player twice.
    if (!_content || _loading) co_return;
    _loading = true;
    _content->DestroyChildren();
    _playerRankText->SetText("Loading...");
    try {
        const LadderPage page = co_await LadderManager::GetPage(1, TopCount);
        // Close may have destroyed the panel during the wait. Leaving _loading set here does no
        // harm, because this panel will not load again.
        if (!IsAlive()) co_return;
        if (!page.success || page.entries.empty()) {
            _playerRankText->SetText("Leaderboard unavailable");
        } else {
            // Without an own entry on the page, the rank that LadderManager cached last is shown;
            // 0 there reads as unranked.
            const int own = page.youEntry ? page.youEntry->rank : LadderManager::CurrentRank;
            _playerRankText->SetText(own > 0 ? fmt::format("Your Rank: #{}", own) : "Your Rank: Unranked");
            bool listed = false;
            for (const auto& entry : page.entries) {
                if (!entry) continue;
                // Once set it stays set, so later rows cannot undo it. Null entries are skipped
                // before they can be read.
                listed = listed || entry->isYou;
                AddRow(fmt::format("#{}", entry->rank), entry->isYou ? OwnName(*entry) : entry->displayName,
                       Grouped(entry->teamPower), RowColor(entry->rank, entry->isYou));
            }
            // A player at rank 250 who is not on the page gets the divider and then a row "#250".
            // A player already listed is not repeated.
            if (!listed && page.youEntry) {
                AddDivider();
                const LadderEntry& you = *page.youEntry;
                AddRow(fmt::format("#{}", you.rank), OwnName(you), Grouped(you.teamPower), RowColor(you.rank, true));
            }
        }
    } catch (const std::exception& fault) {
        Log::Warning("[Arena] Leaderboard refresh failed: {}", fault.what());
        // GetPage lets backend exceptions through, and they end up here. Nothing retries by
        // itself, so the text asks the player to reopen the panel.
        if (IsAlive()) _playerRankText->SetText("Leaderboard unavailable — close and retry");
    }
    // Reached after a shown page, a failed page and an exception alike, so none of them blocks a
    // later refresh.
    if (IsAlive()) _loading = false;
}

}  // namespace qv::legacy
