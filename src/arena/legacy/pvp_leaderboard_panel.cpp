/*
 * Fetches the first ladder page and turns its entries into template rows. Refresh empties the
 * container, waits for the ladder client, then writes the rank line and adds the rows, with a
 * separate own row at the end if needed. A loading flag keeps two refreshes from filling the same
 * container, and failures are reported in the rank line.
 */
#include "arena/legacy/pvp_leaderboard_panel.h"

#include "arena/ladder_manager.h"
#include "arena/legacy/arena_leaderboard_panel.h"
#include "base/format.h"
#include "base/log.h"
#include "core/records/arena_records.h"

namespace qv::legacy {
namespace {

std::string OwnName(const LadderEntry& entry) {
    return entry.displayName.empty() ? "You" : entry.displayName + " (You)";
}

// A child missing from the template is skipped, so a layout may leave out a column.
void SetChildText(const Widget& row, std::string_view child, const std::string& text) {
    if (const Widget found = row.Find(child)) found.SetText(text);
}

}  // namespace

QV_COMPONENT(PvPLeaderboardPanel);

void PvPLeaderboardPanel::OnCreate() {
    if (closeButton) closeButton->OnClick().Subscribe(this, [this] { Widget(this).Active(false); });
}

// The last argument names the row widget, not the player; when empty, the template's name stays.
void PvPLeaderboardPanel::AddRow(const LadderEntry& entry, bool own, Color background, const std::string& name) {
    const Widget row = rowContainer.AddTemplate(rowPrefab).Active(true);
    if (!row) return;
    if (!name.empty()) row->SetName(name);
    SetChildText(row, "Rank", fmt::format("#{}", entry.rank));
    SetChildText(row, "Name", own ? OwnName(entry) : entry.displayName);
    SetChildText(row, "Rating", Grouped(entry.teamPower));
    row.Find("Reward").Active(false);
    if (Image* image = row->GetComponent<Image>()) image->SetColor(background);
}

Task<> PvPLeaderboardPanel::Refresh() {
    if (!rowContainer || rowPrefab.empty() || _loading) co_return;
    _loading = true;
    // Cleared before the wait, so a failed load leaves no old rows under the error text.
    rowContainer->DestroyChildren();
    if (playerRankText) playerRankText->SetText("Loading...");
    try {
        const LadderPage page = co_await LadderManager::GetPage(1, topCount);
        if (!IsAlive()) co_return;
        // An empty page is treated like a failed one.
        if (!page.success || page.entries.empty()) {
            if (playerRankText) playerRankText->SetText("Leaderboard unavailable");
        } else {
            // The rank that came with the page is preferred over the manager's. If the result is 0
            // or less, the line reads "Unranked".
            const int own = page.youEntry ? page.youEntry->rank : LadderManager::CurrentRank;
            if (playerRankText)
                playerRankText->SetText(own > 0 ? fmt::format("Your Rank: #{}", own) : "Your Rank: Unranked");
            bool listed = false;
            for (const std::shared_ptr<LadderEntry>& entry : page.entries) {
                if (!entry) continue;
                // Remembers whether the player was among the rows, so that the extra row below
                // does not show them twice.
                listed = listed || entry->isYou;
                AddRow(*entry, entry->isYou, ArenaLeaderboardPanel::RowColor(entry->rank, entry->isYou));
            }
            if (!listed && page.youEntry) BuildStickyYouRow(*page.youEntry);
        }
    } catch (const std::exception& fault) {
        Log::Warning("[Arena] Legacy leaderboard refresh failed: {}", fault.what());
        if (IsAlive() && playerRankText) playerRankText->SetText("Leaderboard unavailable — close and retry");
    }
    // Reached after success and caught failures alike, so the panel can be refreshed again.
    if (IsAlive()) _loading = false;
}

// Appends a 40-unit divider as wide as the container, then the player's row. It must run after the
// listed rows, as both are added at the end.
void PvPLeaderboardPanel::BuildStickyYouRow(const LadderEntry& you) {
    const Widget divider = rowContainer.Add("Divider")
                               .Size({rowContainer->Size().x, 40})
                               .MinSize({0, 40})
                               .Preferred({rowContainer->Size().x, 40})
                               .Image({0, 0, 0, 0.4f});
    divider.Add("Label").Stretch().Text("·   ·   ·",
                                        {.size = 28, .bold = true, .color = {0.55f, 0.55f, 0.65f, 1}, .wrap = false});
    AddRow(you, true, {0.3f, 0.65f, 0.3f, 0.7f}, "YouStickyRow");
}

}  // namespace qv::legacy
