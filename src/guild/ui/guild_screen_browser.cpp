// The guild browser: the public guilds on the left with search and sort tabs, the chosen guild on the right with its
// join button, and a refresh of the list every 12 seconds while it is shown.
#include <fmt/format.h>

#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "engine/ui/ui.h"
#include "guild/service/guild_manager.h"
#include "guild/ui/guild_screen_controller.h"
#include "ui/common/popup_frame.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using GuildViewRules::BrowseSort;

constexpr Color kGold{0.92f, 0.69f, 0.25f, 0.38f};
constexpr Color kOpenGreen{0.36f, 1, 0.56f, 1};
constexpr Color kFullRed{0.94f, 0.55f, 0.48f, 1};
constexpr Color kLightBlue{0.72f, 0.84f, 1, 1};

// The tabs are laid out left to right in this order. `name` becomes the node's name and `label`
// its caption, so a new sort needs one more row here and a case in the sorting rules.
const struct {
    BrowseSort sort;
    const char* name;
    const char* label;
} kSortTabs[] = {{BrowseSort::Top, "Sort_Top", "TOP"},
                 {BrowseSort::Members, "Sort_Members", "MEMBERS"},
                 {BrowseSort::Level, "Sort_Level", "LEVEL"},
                 {BrowseSort::Open, "Sort_Open", "OPEN"}};

constexpr Color kRelicForgeTitleBottom{0.62f, 0.76f, 0.98f, 1};

std::string GuildName(const GuildRecord& guild) { return OrElse(guild.name, "Guild"); }

void AddDetailDivider(const Widget& panel, float offset) { panel.Add("Divider").AlongTop(2, offset, 40).Image(kGold); }

// Any role value that is neither leader nor officer gets the green of an ordinary member, so an
// unknown role still has a colour.
Color RoleColor(int role) {
    if (role == GuildMember::kLeader) return GuildScreenController::CREAM_GOLD;
    return role == GuildMember::kOfficer ? Color{0.64f, 0.82f, 1, 1} : Color{0.62f, 0.94f, 0.76f, 1};
}

}  // namespace

// Fetches the guilds first and builds the layout once the answer is in. A failed fetch does not
// stop the build: the list stays empty, and `_browseLoadFailed` makes PopulateBrowseGuildList
// explain why while search, tabs and the create button are still there.
Task<> GuildScreenController::BuildBrowseLayout() {
    // A copy of the root handle from before the wait. Comparing it with `_root` afterwards shows
    // whether the screen was rebuilt meanwhile, in which case this build would add a second list
    // to the new screen.
    const Widget rootAtStart = _root;
    _browseLoadFailed = false;
    std::vector<GuildPtr> guilds;
    try {
        guilds = co_await GuildManager::GetAvailableGuildsAsync();
    } catch (const std::exception& error) {
        Log::Warning("[GuildScreen] ListPublicGuilds failed: {}", error.what());
        _browseLoadFailed = true;
    }
    // IsAlive comes first because the other tests read members of a screen that may have gone
    // while the list was being fetched.
    if (!IsAlive() || !_root || !(_root == rootAtStart)) {
        Log::Info("[GuildScreen] Guild list arrived after the screen closed or was rebuilt; layout dropped.");
        co_return;
    }
    _browseGuilds = std::move(guilds);
    // These handles belong to the earlier layout and are dropped before new widgets are made.
    // `_browseSort` and `_browseSearchQuery` are left alone, so the player's tab and search carry
    // over into the new layout.
    _selectedGuild = nullptr;
    _browseListContent = {};
    _browseSearchInput = {};
    _sortButtons.clear();

    // Insets run left, top, right, bottom. On a root 1920 wide the list spans 40 to 1100 and the
    // detail panel 1130 to 1880; inside its margin of 34 the list has 992 left for the toolbar.
    const Widget panel = Panel(_root, "GuildListPanel").Pivot({0, 1}).Stretch({40, 150, 820, 40});
    const Widget inner = panel.Add("ListInner").Stretch(34);
    BuildBrowseToolbar(inner);
    BuildBrowseSortBar(inner);
    // The list starts below the toolbar and the tabs: 76 for the toolbar, a gap of 12, 64 for the
    // tabs and another 12 make 164.
    const Widget host = inner.Add("GuildScrollHost").Stretch({0, 164, 0, 0});
    _browseListContent = BuildScrollView(host, 8, {0, 4});
    // Needs `_browseListContent` from the line above, as it returns at once without it. It also
    // selects a guild, which builds the detail panel on the right.
    PopulateBrowseGuildList();
    KeepBrowseCreateButtonOnTop();
    KeepTopBarOnTop();
    // Does nothing while a loop is already running, so building the layout again does not stack a
    // second one.
    StartBrowseRefreshLoop();
}

void GuildScreenController::BuildBrowseToolbar(const Widget& parent) {
    const Widget bar = parent.Add("BrowseToolbar").AlongTop(76);
    Widget title = NewText(bar, "FIND A GUILD", 38, _rf ? kWhite : CREAM_GOLD, true);
    if (!_art.fontTitle.empty()) title.With<Text>().Edit().font = _art.fontTitle;
    if (_rf) title.Gradient(kWhite, kRelicForgeTitleBottom);
    title.Box(0, 0, 300, 76).With<Text>().Edit().minSize = 24;
    _browseSearchInput = bar.Add("SearchField").Box(316, 6, 360, 64);
    if (_rf && !_art.rfSearchFrame.empty()) {
        _browseSearchInput.Sliced(_art.rfSearchFrame);
    } else {
        _browseSearchInput.Sliced(OrElse(_art.statBg, _art.cardBg), {0.72f, 0.8f, 0.94f, 0.96f}, CARD_DARK);
    }
    InputOptions options{.placeholder = "Search guilds...", .limit = 40};
    options.style = {
        .size = 26, .align = Align::Left, .wrap = false, .overflow = TextOverflow::Ellipsis, .literal = true};
    options.placeholderColor = {0.62f, 0.69f, 0.8f, 1};
    // The left padding keeps the text clear of the search icon, which starts at 14 and is 32 wide:
    // it ends at 46 and the text begins at 56.
    options.padding = {56, 8, 16, 8};
    _browseSearchInput.InputField(options);
    if (_rf && !_art.rfIconSearch.empty()) {
        _browseSearchInput.Add("SearchIcon").Left({32, 32}, {14, 0}).Icon(_art.rfIconSearch);
    } else if (!_art.iconSearch.empty()) {
        _browseSearchInput.Add("SearchIcon").Left({32, 32}, {14, 0}).Icon(_art.iconSearch, {0.76f, 0.82f, 0.94f, 1});
    }
    Ref<qv::InputField> field = _browseSearchInput;
    // The search outlives a rebuild of the layout, so the new field has to show it. Otherwise the
    // list would be filtered by words the player cannot see.
    field->SetTextWithoutNotify(_browseSearchQuery);
    // Each edit filters the guilds already held, without asking the server. The query is trimmed
    // but the field is not: typing " owl " searches for "owl" and leaves the spaces on screen.
    field->OnValueChanged().Subscribe(this, [this](const std::string& text) {
        _browseSearchQuery = Trim(text);
        PopulateBrowseGuildList();
    });
    // Ends flush with the inner panel at a root width of 1920: 692 plus 300 is 992.
    _browseCreateButton = bar.Add("CreateBtn").Box(692, 0, 300, 76);
    _browseCreateButton.Sliced(Rf(_art.rfBtnCreate, OrElse(_art.btnBlue, OrElse(_art.inviteButtonFrame, _art.btnDark))))
        .Button(this, &GuildScreenController::ShowCreatePopup)
        .Label(_rf ? "CREATE GUILD" : "+  CREATE GUILD", {.size = 28, .bold = true, .minSize = 18, .wrap = false});
}

void GuildScreenController::BuildBrowseSortBar(const Widget& parent) {
    const Widget bar = parent.Add("SortBar").Stretch({0, 88, 0, 0}).AlongTop(64, -88);
    // The plate is a child of the same bar as the tabs. Leaving it out of the layout keeps the row
    // from giving it a cell of its own beside them.
    const Widget plate = bar.Add("SortBarPlate").Stretch().IgnoreLayout();
    plate.Sliced(OrElse(_art.barFrame, _art.statBg), kWhite, CARD_DARK);
    // The plate is hidden when the relic-forge look has its own sprite for an unselected tab, and
    // shown in the other cases.
    plate.Active(!(_rf && !_art.rfTabUnselected.empty()));
    bar.Row({.spacing = 8,
             .padding = 4,
             .controlWidth = true,
             .controlHeight = true,
             .expandWidth = true,
             .expandHeight = true});
    for (const auto& tab : kSortTabs) {
        const BrowseSort sort = tab.sort;
        // `sort` is captured by value because the handler runs long after this loop has ended.
        const Widget button = bar.Add(tab.name).Image(CARD_DARK).Button(this, [this, sort] {
            // Tapping the active tab leaves the list as it is. For another tab `_browseSort` has
            // to change first, since both the tab colours and the list are worked out from it.
            if (sort == _browseSort) return;
            _browseSort = sort;
            UpdateBrowseSortVisuals();
            PopulateBrowseGuildList();
        });
        const char* label = _rf && sort == BrowseSort::Level ? "LEVELS" : tab.label;
        button.Label(label, {.size = 24, .bold = true, .minSize = 16, .wrap = false});
        _sortButtons[sort] = button;
    }
    // Runs after the loop because it goes through `_sortButtons` and recolours the label of each
    // button, so both must exist.
    UpdateBrowseSortVisuals();
}

// Redraws the tabs from `_browseSort`. The relic-forge look is used when both of its tab sprites
// are there, so that active and inactive tabs come from the same set; with one missing, both fall
// back to the classic sprites.
void GuildScreenController::UpdateBrowseSortVisuals() {
    for (const auto& [sort, button] : _sortButtons) {
        if (!button) continue;
        const bool active = sort == _browseSort;
        if (_rf && !_art.rfTabSelected.empty() && !_art.rfTabUnselected.empty()) {
            button.Sliced(active ? _art.rfTabSelected : _art.rfTabUnselected);
            button["Label"].With<Text>().Edit().color = active ? kWhite : Color{0.72f, 0.8f, 0.94f, 1};
            continue;
        }
        const std::string sprite = active ? OrElse(_art.btnGold, OrElse(_art.btnDark, _art.cardBg))
                                          : OrElse(_art.inviteButtonFrame, OrElse(_art.btnDark, _art.cardBg));
        // With no sprite at all the button keeps the plain dark image it was built with, and the
        // label colour alone marks the active tab.
        if (!sprite.empty()) button.Sliced(sprite, active ? kWhite : Color{0.92f, 0.96f, 1, 1}, CARD_DARK);
        button["Label"].With<Text>().Edit().color = active ? BUTTON_TEXT : Color{0.9f, 0.93f, 0.98f, 1};
    }
}

// Rebuilds the rows from `_browseGuilds`, the sort and the search, then settles the selection,
// which redraws the detail panel. Tabs, search and the refresh loop all come through here, so none
// of them touches single rows.
void GuildScreenController::PopulateBrowseGuildList() {
    if (!_browseListContent) return;
    _browseListContent->DestroyChildren();
    // The borders are children of the rows just destroyed. Keeping them would have SelectGuild
    // switch widgets that are gone.
    _focusBorders.clear();
    const std::vector<GuildPtr> shown =
        GuildViewRules::SortedBrowseGuilds(_browseGuilds, _browseSort, _browseSearchQuery);
    if (shown.empty()) {
        // Forgetting the selection makes BuildDetailPanel draw its placeholder, and lets the first
        // row be chosen once guilds match again.
        _selectedGuild = nullptr;
        std::string message = "No guilds match your search.";
        // A failed load outranks the other reasons: with a search for "owl" and no directory, the
        // player reads that the directory is unavailable, not that nothing matches. The message
        // for the open tab appears only with an empty search.
        if (_browseLoadFailed) {
            message = "Guild directory is temporarily unavailable.";
        } else if (_browseSearchQuery.empty()) {
            message = _browseSort == BrowseSort::Open ? "No open guilds right now." : "No guilds available yet.";
        }
        BuildBrowseEmptyRow(message);
        BuildDetailPanel();
        return;
    }
    // The selection is matched by id, not by pointer, because a refresh brings new records;
    // `chosen` then holds the fresh one. If the selected guild is filtered out, the first row
    // takes over, and clearing the search later does not bring the old choice back.
    GuildPtr chosen = shown.front();
    if (_selectedGuild) {
        for (const GuildPtr& guild : shown) {
            if (guild->id == _selectedGuild->id) chosen = guild;
        }
    }
    // The cards come before SelectGuild because they fill `_focusBorders`, which it uses to light
    // the chosen row.
    for (const GuildPtr& guild : shown) BuildGuildCard(_browseListContent, guild);
    SelectGuild(chosen);
}

void GuildScreenController::BuildBrowseEmptyRow(std::string_view message) {
    const Widget row = _browseListContent.Add("EmptyBrowseRow").Preferred({-1, 120});
    row.Sliced(_art.cardBg, {0.12f, 0.22f, 0.36f, 0.92f}, CARD_DARK);
    NewText(row, message, 28, SOFT_GRAY, true).Stretch(16);
}

// Builds one row and registers its highlight under the guild's id. The columns are placed by hand:
// emblem 16 to 92, name 108 to 488, level 500 to 570, members 590 to 760, power 770 to 950.
// Widening one means moving those to its right.
void GuildScreenController::BuildGuildCard(const Widget& parent, const GuildPtr& guild) {
    const Widget row = parent.Add("Card_" + guild->id).Preferred({-1, 104});
    row.Sliced(Rf(_art.rfRowUnselected, OrElse(_art.statBg, OrElse(_art.cardBg, _art.panelBg))), kWhite, MG_ROW);
    row.Button(this, [this, guild] { SelectGuild(guild); })
        .Tints({.normal = kWhite,
                .highlighted = {1.08f, 1.08f, 1.08f, 1},
                .pressed = {0.82f, 0.88f, 0.98f, 1},
                .fadeSeconds = 0.08f});
    // Added ahead of the emblem and the texts so that it lies beneath them. It starts switched
    // off; SelectGuild turns it on for the chosen id.
    const Widget selected = row.Add("SelectedState").Stretch();
    if (_rf && !_art.rfRowSelected.empty()) {
        selected.Sliced(_art.rfRowSelected);
    } else {
        selected.Sliced(OrElse(_art.cardFocus, _art.cardBg), {1, 1, 0.82f, 1}, CARD_DARK);
        selected.Add("Marker").AlongLeft(6).Image({1, 0.78f, 0.24f, 1});
    }
    selected.Active(false);
    _focusBorders[guild->id] = selected;

    row.Add("GuildBanner").Left({76, 76}, {16, 0}).Icon(BrowseEmblem(*guild, false));
    Widget name = NewText(row, GuildName(*guild), 30, kWhite, true, true).Left({380, 50}, {108, 0});
    name.With<Text>().Edit().align = Align::Left;
    name.With<Text>().Edit().minSize = 20;
    const Widget badge = row.Add("LevelBadge").Left({70, 70}, {500, 0});
    const bool relicBadge = _rf && !_art.rfRowLevelBadge.empty();
    badge.Icon(relicBadge ? _art.rfRowLevelBadge : OrElse(_art.iconShield, _art.levelBadge));
    if (relicBadge) {
        // A level below 1 is shown as 1, here and in the classic badge.
        NewText(badge, std::to_string(std::max(1, guild->level)), 16, kWhite, true).AlongBottom(22, 4);
    } else {
        NewText(badge, fmt::format("LV.\n{}", std::max(1, guild->level)), 20, kWhite, true).Stretch();
    }
    // Both branches have just added one text to the badge, found here by its node name "T", so the
    // outline is set once for either look.
    TextStyle& badgeText = badge["T"].With<Text>().Edit();
    badgeText.outlineWidth = 0.2f;
    badgeText.outlineColor = {0.01f, 0.03f, 0.08f, 0.95f};

    const Widget members = row.Add("RowMetric").Left({170, 50}, {590, 0});
    Icon(members, Rf(_art.rfIconMemberGreen, OrElse(_art.iconAvatar, _art.flagSmall)), 34).Left({34, 34});
    NewText(members, fmt::format("{}/{}", guild->memberCount, guild->EffectiveCapacity()), 26, kWhite, true)
        .Stretch({42, 0, 0, 0});
    const Widget power = row.Add("RowMetric").Left({180, 50}, {770, 0});
    Icon(power, Rf(_art.rfIconTrophyGold, OrElse(_art.trophy, _art.iconSwords)), 34).Left({34, 34});
    NewText(power, GuildViewRules::FormatGuildPower(*guild, true), 26, CREAM_GOLD, true).Stretch({42, 0, 0, 0});
    // Rf returns one of its arguments by reference. Keeping that reference works because both are
    // members; a temporary passed in, such as a string built by a nested call, would be gone after
    // this statement.
    const std::string& chevron = Rf(_art.rfIconChevronGold, _art.iconChevron);
    if (!chevron.empty()) row.Add("Chevron").Right({36, 36}, {-14, 0}).Icon(chevron);
}

// Picks in steps: a small relic-forge badge, then the flag for colours 1 to 5, then the emblem for
// colour 0. The index is clamped because it selects from `flags`, which must hold six entries: a
// stored 9 counts as 5 and a stored -1 as 0.
std::string GuildScreenController::BrowseEmblem(const GuildRecord& guild, bool large) const {
    const int index = std::clamp(guild.emblemColorIdx, 0, 5);
    const std::string& flag = _art.flags[index];
    if (!large && _rf) {
        if (!_art.rfGuildBadges.empty()) {
            // The badges repeat when there are fewer than six: with four of them, colour 5 takes
            // badge 1. An empty entry falls through to the flags below.
            const std::string& badge = _art.rfGuildBadges[index % _art.rfGuildBadges.size()];
            if (!badge.empty()) return badge;
        }
    }
    // Colour 0 reaches the emblem below unless this is a small icon and there is no guild emblem;
    // then its flag is used here.
    if (index > 0 || (!large && _art.guildEmblem.empty())) return flag;
    if (large && _rf && !_art.rfGuildEmblemLarge.empty()) return _art.rfGuildEmblemLarge;
    return OrElse(_art.guildEmblem, _art.flags[0]);
}

// The one place that moves the selection to a guild. Borders are compared by id, and a null guild
// switches them all off and leads to the placeholder in the detail panel.
void GuildScreenController::SelectGuild(GuildPtr guild) {
    _selectedGuild = guild;
    for (const auto& [id, border] : _focusBorders) border.Active(guild && id == guild->id);
    BuildDetailPanel();
    KeepBrowseCreateButtonOnTop();
}

// Drops the old detail panel and builds a new one from `_selectedGuild`. It runs on each
// selection, list refresh and failed join, so anything that must survive, such as a join under
// way, has to live in members and not in the widgets.
void GuildScreenController::BuildDetailPanel() {
    if (!_root) return;
    for (Node* child : _root->Children()) {
        if (child->Name() == "DetailPanel") Widget(child).Destroy();
    }
    _detailPanel = Panel(_root, "DetailPanel").Pivot({0, 1}).Stretch({1130, 150, 40, 40});
    const GuildPtr guild = _selectedGuild;
    if (!guild) {
        BuildDetailPlaceholder();
        KeepTopBarOnTop();
        return;
    }
    const GuildRecord& g = *guild;
    const Widget panel = _detailPanel;
    // The sections are stacked by fixed offsets: header down to 308, level 330 to 410, metrics 432
    // to 542, description 556 to 620, leader 620 to 656, weekly part from 668, with rules at 318,
    // 420, 552 and 660. AlongTop and Top take these as negative offsets, Box as positive ones, so
    // moving a section means adjusting both kinds.
    BuildDetailHeader(panel, g);
    AddDetailDivider(panel, -318);
    BuildDetailLevel(panel, g);
    AddDetailDivider(panel, -420);
    BuildDetailMetrics(panel, g);
    AddDetailDivider(panel, -552);
    BuildDetailInfoRow(panel, Rf(_art.rfIconInfo, _art.iconInfo),
                       IsBlank(g.description) ? "No description provided." : g.description, kWhite, 556, 64);
    BuildDetailInfoRow(panel, Rf(_art.rfIconLeaderCrown, OrElse(_art.iconCrown, _art.iconShield)),
                       IsBlank(g.leaderName) ? "Leader not listed" : "Leader: " + g.leaderName,
                       {0.88f, 0.92f, 0.98f, 1}, 620, 36);
    AddDetailDivider(panel, -660);
    BuildDetailWeekly(panel, g);
    BuildBrowseJoinButton(panel, guild);
    KeepBrowseCreateButtonOnTop();
    KeepTopBarOnTop();
}

void GuildScreenController::BuildDetailPlaceholder() {
    if (!_art.guildEmblem.empty()) {
        _detailPanel.Add("EmptyCrest").Top({220, 220}, {0, -160}).Icon(_art.guildEmblem, {0.52f, 0.62f, 0.76f, 0.42f});
    }
    NewText(_detailPanel, "SELECT A GUILD", 44, CREAM_GOLD, true).Top({640, 60}, {0, -420});
    Widget line =
        NewText(_detailPanel, "Choose a guild to inspect its level, activity and members.", 28, SOFT_GRAY, false);
    line.Top({600, 90}, {0, -490}).With<Text>().Edit().wrap = true;
}

void GuildScreenController::BuildDetailHeader(const Widget& panel, const GuildRecord& g) const {
    panel.Add("BigGuildBanner").Top({150, 150}, {0, -24}).Icon(BrowseEmblem(g, true));
    NewText(panel, ToUpper(GuildName(g)), 44, kWhite, true, true)
        .Top({680, 56}, {0, -178})
        .With<Text>()
        .Edit()
        .minSize = 26;
    NewText(panel, IsBlank(g.motto) ? "No motto set." : g.motto, 26, kLightBlue, false, true).Top({680, 36}, {0, -236});
    // Full is tested first, so a full guild that also requires applications reads GUILD FULL.
    // `std::pair` deduces `const char*` for the texts, which gives the three branches one type
    // despite their different lengths.
    const auto [status, statusColor] = g.IsFull()         ? std::pair{"GUILD FULL", kFullRed}
                                       : g.IsInviteOnly() ? std::pair{"APPLICATION REQUIRED", CREAM_GOLD}
                                                          : std::pair{"OPEN TO JOIN", kOpenGreen};
    NewText(panel, status, 24, statusColor, true).Top({680, 32}, {0, -276});
}

void GuildScreenController::BuildDetailLevel(const Widget& panel, const GuildRecord& g) const {
    const Widget level = panel.Add("LevelBlock").AlongTop(80, -330, 40);
    const Widget badge = level.Add("GuildLevelBadge").Left({76, 76});
    const bool relicBadge = _rf && !_art.rfRelicLevelIconBg.empty();
    badge.Icon(relicBadge ? _art.rfRelicLevelIconBg : OrElse(_art.iconShield, _art.levelBadge));
    if (relicBadge && !_art.rfRelicLevelIcon.empty())
        badge.Add("RelicIcon").Centered({44, 44}, {0, 6}).Icon(_art.rfRelicLevelIcon);
    // The relic badge carries an icon in its middle, so its number is small and sits at the bottom
    // edge; the classic badge gives the number its whole area.
    Widget number = NewText(badge, std::to_string(std::max(1, g.level)), relicBadge ? 18 : 32, kWhite, true);
    if (relicBadge) {
        number.AlongBottom(22, 2);
    } else {
        number.Stretch();
    }
    number.With<Text>().Edit().outlineWidth = 0.2f;
    NewText(level, _rf ? "RELIC LEVEL" : "GUILD LEVEL", 22, CREAM_GOLD, true)
        .Box(92, 4, 300, 30)
        .With<Text>()
        .Edit()
        .align = Align::Left;
    // The block is 670 wide on a panel of 750: the bar runs from 92 to 562 and the percentage from
    // 574 to 670, right up to the edge.
    FillDetailBar(level.Add("GuildLevelProgress").Box(92, 42, 470, 24), _art.rfRelicBarTrack, _art.rfRelicBarFill,
                  GuildViewRules::LevelFraction(g), {0.38f, 0.78f, 1, 1});
    NewText(level, GuildViewRules::LevelPercent(g), 24, kWhite, true).Box(574, 36, 96, 36);
}

void GuildScreenController::BuildDetailMetrics(const Widget& panel, const GuildRecord& g) const {
    // One entry makes one cell, in this order. A rank below 1 means there is none to show and
    // reads "--"; a rank of 7 reads "#7".
    const struct {
        const char* label;
        std::string value;
        std::string icon;
    } metrics[] = {
        {"MEMBERS", fmt::format("{}/{}", g.memberCount, g.EffectiveCapacity()),
         Rf(_art.rfIconMemberGreen, OrElse(_art.iconAvatar, _art.flagSmall))},
        {"POWER", GuildViewRules::FormatGuildPower(g, false),
         Rf(_art.rfIconPowerPurple, OrElse(_art.iconSwords, _art.trophy))},
        {"RANK", g.rank < 1 ? "--" : "#" + std::to_string(g.rank),
         Rf(_art.rfIconCrownGold, OrElse(_art.iconCrown, _art.trophy))},
    };
    const Widget strip =
        panel.Add("Metrics")
            .AlongTop(110, -432, 30)
            .Row(
                {.spacing = 0, .controlWidth = true, .controlHeight = true, .expandWidth = true, .expandHeight = true});
    for (const auto& metric : metrics) {
        const Widget cell = strip.Add(std::string("DetailMetric_") + metric.label);
        Icon(cell, metric.icon, 36).Top({36, 36}, {0, -4});
        NewText(cell, metric.value, 32, kWhite, true).AlongTop(40, -40, 8).With<Text>().Edit().minSize = 18;
        NewText(cell, metric.label, 20, CREAM_GOLD, true).AlongBottom(26, 4);
    }
    // Between the three equal cells of the metrics strip.
    for (int i = 1; i < 3; ++i) {
        // Box counts from the panel, not from the strip, hence the 30 of the strip's inset. A
        // panel of 750 leaves 690 for three cells of 230, which puts the lines at 260 and 490; a
        // fourth metric would need new numbers here.
        panel.Add("VerticalDivider").Box(30 + i * 230, 446, 2, 82).Image(kGold.WithAlpha(0.34f));
    }
}

void GuildScreenController::BuildDetailWeekly(const Widget& panel, const GuildRecord& g) const {
    // A negative contribution counts as 0. The text shows the amount even when it is above the
    // target, while the bar below stops at full.
    const int64_t weekly = std::max<int64_t>(0, g.weeklyContribution);
    if (_rf && !_art.rfWeeklyFrame.empty()) panel.Add("WeeklyFrame").Box(36, 662, 678, 72).Sliced(_art.rfWeeklyFrame);
    Widget weeklyLine = NewText(
        panel,
        "WEEKLY CONTRIBUTION   " + Grouped(weekly) + " / " + Grouped(GuildProgression::WEEKLY_CONTRIBUTION_TARGET), 22,
        CREAM_GOLD, true);
    weeklyLine.AlongTop(30, -668, 48).With<Text>().Edit().align = Align::Left;
    // The division is done in float: between whole numbers, any amount under the target would come
    // out as 0 and leave the bar empty.
    FillDetailBar(panel.Add("WeeklyActivityProgress").Box(48, 702, 592, 20), _art.rfWeeklyTrack, _art.rfWeeklyFill,
                  std::clamp(static_cast<float>(weekly) / GuildProgression::WEEKLY_CONTRIBUTION_TARGET, 0.0f, 1.0f),
                  {0.34f, 0.82f, 1, 1});
    const std::string& chest = Rf(_art.rfIconChest, _art.iconRewardChest);
    if (!chest.empty()) panel.Add("WeeklyReward").Place({1, 1}, {48, 48}, {-76, -712}).Icon(chest);
}

void GuildScreenController::FillDetailBar(const Widget& bar, const std::string& relicTrack,
                                          const std::string& relicFill, float fraction, Color fillTint) const {
    bar.Sliced(Rf(relicTrack, OrElse(_art.gaugeTrack, _art.statBg)), kWhite, CARD_DARK);
    // Track and fill fall back separately, so a relic track can carry a classic fill. The relic
    // fill keeps its own colours under a white tint; the classic one takes `fillTint`.
    const bool relic = _rf && !relicFill.empty();
    bar.Add("Fill")
        .Anchors({0, 0}, {fraction, 1}, 3)
        .Sliced(relic ? relicFill : OrElse(_art.progressFillBlue, _art.expBarFill), relic ? kWhite : fillTint,
                kLightBlue);
}

// The row is 654 wide, which leaves 48 on either side of a panel of 750. The text starts at 44,
// after the icon of 32 and a gap of 12; long text wraps, so `height` has to allow for the lines
// expected.
void GuildScreenController::BuildDetailInfoRow(const Widget& panel, const std::string& icon, const std::string& text,
                                               Color color, float y, float height) const {
    const Widget row = panel.Add("DetailInfoRow").Box(48, y, 654, height);
    Icon(row, icon, 32).Left({32, 32});
    Widget line = NewText(row, text, 24, color, false, true).Stretch({44, 0, 0, 0});
    line.With<Text>().Edit().wrap = true;
    line.With<Text>().Edit().align = Align::Left;
}

void GuildScreenController::BuildBrowseJoinButton(const Widget& panel, const GuildPtr& guild) {
    const bool full = guild->IsFull();
    // Read from members because the panel may be rebuilt while the answer is due. If guild A is
    // being joined and the player selects B, B shows its usual label but cannot be tapped; back on
    // A the button reads JOINING... again.
    const bool joiningThis = _joinInFlight && _joiningGuildId == guild->id;
    const char* label = full                    ? "GUILD FULL"
                        : joiningThis           ? "JOINING..."
                        : guild->IsInviteOnly() ? "APPLY TO JOIN"
                                                : "JOIN GUILD";
    const Widget button = panel.Add("JoinGuildButton").AlongBottom(88, 62, 48);
    const bool relic = _rf && !_art.rfBtnPrimaryWide.empty();
    if (relic) {
        button.Sliced(_art.rfBtnPrimaryWide, full ? Color{0.55f, 0.55f, 0.58f, 0.92f} : kWhite);
    } else {
        button.Sliced(full ? OrElse(_art.btnDark, _art.inviteButtonFrame)
                           : OrElse(_art.btnGreen, _art.inviteButtonFrame));
    }
    TextStyle style{.size = 34, .bold = true, .color = full ? SOFT_GRAY : kWhite, .minSize = 22, .wrap = false};
    if (_rf) {
        if (!_art.fontTitle.empty()) style.font = _art.fontTitle;
        style.outlineWidth = 0.2f;
        style.outlineColor = {0.16f, 0.09f, 0.01f, 0.9f};
    }
    button.Button(this, [this, guild] { JoinAsync(guild); }).Label(label, style);
    const std::string& icon = relic ? _art.rfRowLevelBadge : _art.iconShield;
    if (!icon.empty()) button.Add("JoinIcon").Left({52, 52}, {24, 0}).Icon(icon);
    // One join runs at a time for the whole browser, so the button is off for other guilds as well
    // while an answer is due.
    button.Interactable(!full && !_joinInFlight);

    const bool listed = !guild->members.empty();
    const Widget link = panel.Add("ViewMembersButton").AlongBottom(44, 14, 200);
    link.Label(listed ? "View members" : "Roster private",
               {.size = 24, .color = listed ? Color{0.38f, 0.76f, 1, 1} : SOFT_GRAY});
    // The link reacts to taps only when the listing brought members along; otherwise it stays a
    // plain grey note.
    if (listed) link.Image({1, 1, 1, 0.01f}).Button(this, [this, guild] { ShowBrowseMembersPopup(guild); });
}

// Takes the guild by value because the coroutine goes on using it after the wait, when the panel
// and the handler that started it may be gone.
Task<> GuildScreenController::JoinAsync(GuildPtr guild) {
    if (guild->IsFull() || _joinInFlight) co_return;
    // Remembers whose join this is before the wait. After it, a result that belongs to another
    // account must neither show a message nor rebuild the screen.
    const auto owner = CaptureGuildUiAccountScope();
    const int generation = ++_joinGeneration;
    // Set before the wait, together with the guild's id, so that a second tap is turned away above
    // and a panel rebuilt meanwhile shows the right label.
    _joinInFlight = true;
    _joiningGuildId = guild->id;
    // Changes the button in place instead of rebuilding the panel. If there is no such button, the
    // join goes ahead without it.
    if (const Widget button = _detailPanel.Find("JoinGuildButton")) button.Interactable(false).SetText("JOINING...");

    GuildOpResult result;
    try {
        result = co_await GuildManager::JoinGuildAsync(guild->id);
    } catch (const std::exception& error) {
        Log::Warning("[Guild] Join failed: {}", error.what());
        // Turning the exception into a failed result sends both outcomes through the same code
        // below. Leaving here instead would keep `_joinInFlight` set and block further joins.
        result =
            GuildOpResult::Fail(GuildErrorCode::NetworkError, "Could not reach the guild server. Please try again.");
    }
    // An answer that is no longer the current join leaves without touching the flags, because by
    // now they may describe a newer one.
    if (!IsAlive() || !_joinInFlight || generation != _joinGeneration || _joiningGuildId != guild->id) co_return;
    // Cleared before the account is checked, so that a change of account or a hidden screen does
    // not leave joining locked.
    _joinInFlight = false;
    _joiningGuildId.clear();
    if (!GuildUiAccountScopeIsCurrent(owner) || !IsActiveAndEnabled()) co_return;
    if (result.success) {
        Toast::Show("Joined '" + guild->name + "'", 2.5f);
        BuildScreen();
        co_return;
    }
    std::string message = result.message;
    // A text in the result wins. Without one, NotAuthorized is reported as an application that was
    // sent, and any other error as a failure to join.
    if (message.empty())
        message = result.error == GuildErrorCode::NotAuthorized ? "Application sent" : "Failed to join";
    Toast::Show(message, 2.5f);
    // With the flags cleared, the rebuilt panel offers the button again, ready for another try.
    BuildDetailPanel();
}

void GuildScreenController::ShowBrowseMembersPopup(GuildPtr guild) {
    if (!guild || !_root) return;
    // One popup at a time, found by its node name. If it is already open it is brought forward as
    // it is and keeps the guild it was opened for.
    if (const Widget open = _root.Find("BrowseMembersModal")) {
        open.ToFront();
        KeepTopBarOnTop();
        return;
    }
    const Widget modal = _root.Add("BrowseMembersModal").Stretch().Image({0.01f, 0.02f, 0.05f, 0.82f}).CatchTaps();
    const Widget box = modal.Add("Box").Centered({900, 820});
    PopupFrame::Dress(box).Shadow({0, 0, 0, 0.5f}, {8, -8});
    NewText(box, "MEMBERS", 48, kWhite, true)
        .Top({800, 64}, {0, -30})
        .Gradient({1, 0.96f, 0.78f, 1}, {0.82f, 0.58f, 0.2f, 1});
    NewText(box, fmt::format("{}  -  {}/{}", GuildName(*guild), guild->memberCount, guild->EffectiveCapacity()), 26,
            CREAM_GOLD, false, true)
        .Top({800, 36}, {0, -100});
    box.Add("HeaderRule").AlongTop(2, -146, 40).Image({0.92f, 0.69f, 0.25f, 0.45f});
    // In a box 820 high the list gets 530: it ends 130 above the bottom edge, and the close button
    // reaches up to 114, which leaves a gap of 16.
    const Widget list = BuildScrollView(box.Add("MembersRegion").Stretch({40, 160, 40, 130}), 8, {0, 4});
    // The link in the detail panel is live only for guilds with members, but the method is public,
    // so an empty roster gets an explanation here.
    if (guild->members.empty()) {
        NewText(list, "This guild's member roster is not public.", 26, SOFT_GRAY, false).Preferred({-1, 60});
    }
    for (const GuildMember& member : guild->members) {
        const Widget card = list.Add("BrowseMember_" + OrElse(member.name, "Member")).Preferred({-1, 86});
        card.Sliced(OrElse(_art.statBg, OrElse(_art.cardBg, _art.panelBg)), kWhite, MG_ROW);
        // Colour and icon both follow `rolePriority`; a value that is neither leader nor officer
        // is drawn as an ordinary member.
        const Color color = RoleColor(member.rolePriority);
        const std::string icon = member.rolePriority == GuildMember::kLeader ? OrElse(_art.iconCrown, _art.trophy)
                                 : member.rolePriority == GuildMember::kOfficer
                                     ? OrElse(_art.iconShield, _art.trophy)
                                     : OrElse(_art.iconAvatar, _art.flagSmall);
        card.Add("RoleIcon").Left({52, 52}, {16, 0}).Icon(icon, color);
        Widget name = NewText(card, IsBlank(member.name) ? "Member" : member.name, 28, kWhite, true, true);
        name.Box(84, 10, 380, 36).With<Text>().Edit().align = Align::Left;
        Widget role = NewText(card, ToUpper(member.RoleLabel()), 20, color, true);
        role.Box(84, 48, 380, 28).With<Text>().Edit().align = Align::Left;
        NewText(card, std::to_string(std::max(1, member.level)), 28, kWhite, true).Box(480, 8, 140, 36);
        NewText(card, "LEVEL", 18, CREAM_GOLD, true).Box(480, 48, 140, 26);
        NewText(card, GuildViewRules::FormatCompact(member.contribution), 28, kWhite, true).Box(630, 8, 180, 36);
        NewText(card, "CONTRIBUTION", 18, CREAM_GOLD, true).Box(630, 48, 180, 26);
    }
    const Widget close = box.Add("CloseButton").Bottom({300, 84}, {0, 30});
    // The handler keeps its own copy of the modal's handle, since it runs after this method has
    // returned.
    close.Sliced(OrElse(_art.btnDark, _art.inviteButtonFrame))
        .Button(modal.AsOwner(), [modal] { modal.Destroy(); })
        .Label("CLOSE", {.size = 32, .bold = true});
    KeepTopBarOnTop();
}

// A set handle means a loop is running. The loop is given the current generation and lives as long
// as that number stays the same.
void GuildScreenController::StartBrowseRefreshLoop() {
    if (_browseRefreshRoutine || _isInGuildMode || !IsActiveAndEnabled()) return;
    _browseRefreshRoutine = StartRoutine(BrowseRefreshLoop(_browseRefreshGeneration));
}

// Raising the generation makes a refresh still waiting for its answer discard it. Such a refresh
// no longer clears `_browseRefreshInFlight` either, so the flag is reset here; otherwise the next
// loop would find it set and skip its refreshes.
void GuildScreenController::StopBrowseRefreshLoop() {
    _browseRefreshInFlight = false;
    ++_browseRefreshGeneration;
    _browseRefreshRoutine.Stop();
    _browseRefreshRoutine = {};
}

Routine GuildScreenController::BrowseRefreshLoop(int generation) {
    while (!_isInGuildMode && generation == _browseRefreshGeneration) {
        // Waits before the first refresh, as the layout has just loaded the list. The next wait
        // starts after the answer, so a request that takes 3 seconds puts 15 between two refreshes
        // and they do not pile up.
        co_await RealSeconds(BROWSE_REFRESH_SECONDS);
        if (_isInGuildMode || generation != _browseRefreshGeneration) break;
        // The refresh is watched instead of awaited, so a new generation ends the wait even while
        // the request is unanswered.
        Task<> refresh = RefreshBrowseGuildsAsync(generation);
        // A refresh logs its own failures.
        co_await Until([&] { return refresh.IsCompleted() || generation != _browseRefreshGeneration; });
    }
    // Clears the handle so that a later start can go ahead, but only for its own generation: after
    // a stop and a new start the handle belongs to the newer loop, and wiping it would let a
    // second one start beside it.
    if (generation == _browseRefreshGeneration) _browseRefreshRoutine = {};
}

Task<> GuildScreenController::RefreshBrowseGuildsAsync(int generation) {
    if (_browseRefreshInFlight || _isInGuildMode) co_return;
    _browseRefreshInFlight = true;
    try {
        std::vector<GuildPtr> guilds = co_await GuildManager::GetAvailableGuildsAsync();
        // Checked again after the wait, since the screen may have closed, stopped this loop or
        // switched to the my-guild view; the answer is then dropped.
        if (IsAlive() && generation == _browseRefreshGeneration && !_isInGuildMode && _root) {
            _browseLoadFailed = false;
            _browseGuilds = std::move(guilds);
            // Guilds have arrived but there is no list to put them in, so the whole screen is
            // built. With a list in place its rows are redrawn, and the selection is kept by id.
            if (!_browseListContent && !_browseGuilds.empty()) {
                BuildScreen();
            } else if (_browseListContent) {
                PopulateBrowseGuildList();
                KeepBrowseCreateButtonOnTop();
            }
        }
    } catch (const std::exception& error) {
        Log::Warning("[GuildScreen] Live guild refresh failed: {}", error.what());
        // A failed refresh leaves guilds already on screen untouched, as older data serves better
        // than none. The notice that the directory is unavailable appears only when nothing is
        // held.
        if (IsAlive() && generation == _browseRefreshGeneration && !_isInGuildMode && _browseGuilds.empty()) {
            _browseLoadFailed = true;
            PopulateBrowseGuildList();
        }
    }
    // A refresh from an earlier generation leaves the flag alone, because it may now belong to a
    // newer refresh.
    if (IsAlive() && generation == _browseRefreshGeneration) _browseRefreshInFlight = false;
}

}  // namespace qv
