/*
 * Shows the scene's guilds as rows under four sort tabs, with a detail panel for the selected one.
 * The first frame wires the buttons, picks the first guild and calls SetSort, which repaints the
 * tabs and rebuilds the rows through Populate; Populate in turn ends in RefreshDetail. A click on
 * a row goes to SelectGuild, which updates the existing rows and the panel without a rebuild. The
 * selection is kept as an id, so it survives a change of tab.
 */
#include "guild/ui/prototype/guild_browser_controller.h"

#include <algorithm>

#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/ui/ui.h"

namespace qv::prototype {

QV_COMPONENT_AS(GuildRowView, "PrototypeGuildRow");
QV_COMPONENT_AS(GuildBrowserController, "PrototypeGuildBrowser");

// Optional parts are skipped when the row template lacks them, and an empty banner name keeps the
// template's picture. GuildId has to be set here because SelectGuild compares it to find the row
// to highlight.
void GuildRowView::Setup(const GuildData& data, Action action) {
    GuildId = data.id;
    if (bannerSmall && !data.bannerSmall.empty()) Widget(bannerSmall).Icon(data.bannerSmall);
    if (guildName) guildName->SetText(data.name);
    if (membersCount) membersCount->SetText(std::to_string(data.members) + "/" + std::to_string(data.maxMembers));
    if (powerValue) powerValue->SetText(Grouped(data.power));
    if (button) Widget(button).Button(this, std::move(action));
}

void GuildRowView::SetSelected(bool on) {
    if (rowBackground && !bgNormal.empty() && !bgSelected.empty()) {
        Widget(rowBackground).Sliced(on ? bgSelected : bgNormal);
    }
}

void GuildBrowserController::OnFirstFrame() {
    for (int i = 0; i < static_cast<int>(tabButtons.size()); ++i) {
        if (tabButtons[i]) Widget(tabButtons[i]).Button(this, [this, i] { SetSort(static_cast<SortMode>(i)); });
    }
    if (joinButton) Widget(joinButton).Button(this, &GuildBrowserController::OnJoin);
    if (createButton) Widget(createButton).Button(this, [] { Log::Info("Create guild"); });
    // The selection comes before SetSort, whose Populate highlights it and fills the panel. It is
    // the first guild in scene order, not the strongest.
    if (!guilds.empty()) _selectedId = guilds.front().id;
    SetSort(SortMode::Top);
}

void GuildBrowserController::SetSort(SortMode mode) {
    _sort = mode;
    const bool sprites = !tabBgSelected.empty() && !tabBgNormal.empty();
    for (int i = 0; i < 4; ++i) {
        const bool on = i == static_cast<int>(mode);
        if (sprites && i < static_cast<int>(tabBackgrounds.size()) && tabBackgrounds[i]) {
            Widget(tabBackgrounds[i]).Sliced(on ? tabBgSelected : tabBgNormal);
        }
        if (i < static_cast<int>(tabLabels.size()) && tabLabels[i]) {
            tabLabels[i]->SetColor(on ? tabTextSelected : tabTextNormal);
        }
    }
    Populate();
}

std::vector<GuildData> GuildBrowserController::Sorted() const {
    std::vector<GuildData> list = guilds;
    if (_sort == SortMode::Open) std::erase_if(list, [](const GuildData& g) { return !g.IsOpen(); });
    StableSort(list, [this](const GuildData& a, const GuildData& b) {
        switch (_sort) {
            case SortMode::Members: return a.members > b.members;
            // Progress breaks a tie on level: level 5 at 60 percent comes before level 5 at 20,
            // and level 6 at 0 comes before both.
            case SortMode::Level: return a.level != b.level ? a.level > b.level : a.levelProgress > b.levelProgress;
            default: return a.power > b.power;
        }
    });
    return list;
}

void GuildBrowserController::Populate() {
    for (const auto& row : _rows) Widget(row).Destroy();
    _rows.clear();
    for (const GuildData& guild : Sorted()) {
        if (!guildList || rowPrefab.empty()) break;
        const Widget row = guildList.AddTemplate(rowPrefab);
        auto* view = row ? row->GetComponent<GuildRowView>() : nullptr;
        if (!view) continue;
        // guild refers into the temporary list from Sorted, which is gone after the loop, so the
        // click handler needs its own copy of the id.
        const std::string id = guild.id;
        view->Setup(guild, [this, id] { SelectGuild(id); });
        view->SetSelected(id == _selectedId);
        _rows.emplace_back(view);
    }
    RefreshDetail();
}

void GuildBrowserController::SelectGuild(const std::string& id) {
    _selectedId = id;
    for (const auto& row : _rows) {
        if (row) row->SetSelected(row->GuildId == id);
    }
    RefreshDetail();
}

const GuildData* GuildBrowserController::SelectedGuild() const {
    // This searches the full list, not the sorted one, so a full guild that is selected keeps its
    // details on the Open tab although it has no row there.
    for (const GuildData& guild : guilds) {
        if (guild.id == _selectedId) return &guild;
    }
    return nullptr;
}

void GuildBrowserController::RefreshDetail() {
    const GuildData* guild = SelectedGuild();
    if (!guild) return;
    if (bannerLarge && !guild->bannerLarge.empty()) Widget(bannerLarge).Icon(guild->bannerLarge);
    if (detailName) detailName->SetText(guild->name);
    if (detailMotto) detailMotto->SetText(guild->motto);
    if (levelNumber) levelNumber->SetText(std::to_string(guild->level));
    // The fill runs from 0 to 1 while the data is in percent: 37.5 fills 0.375 of the bar and
    // reads 37.5%.
    if (levelBarFill) levelBarFill->SetFillAmount(guild->levelProgress / 100);
    if (levelPct) levelPct->SetText(Fixed(guild->levelProgress, 1) + "%");
    if (statMembers) statMembers->SetText(std::to_string(guild->members) + "/" + std::to_string(guild->maxMembers));
    if (statPower) statPower->SetText(Grouped(guild->power));
    const bool open = guild->IsOpen();
    if (joinButton) joinButton->SetInteractable(open);
    if (joinButtonBg && !joinBgGold.empty() && !joinBgDisabled.empty()) {
        Widget(joinButtonBg).Sliced(open ? joinBgGold : joinBgDisabled);
    }
    if (joinLabel) {
        joinLabel->SetText(open ? "Join" : "Full");
        joinLabel->SetColor(open ? joinTextGold : joinTextDisabled);
    }
}

void GuildBrowserController::OnJoin() {
    const GuildData* guild = SelectedGuild();
    if (guild && guild->IsOpen()) Log::Info("Join guild: {}", guild->name);
}

}  // namespace qv::prototype
