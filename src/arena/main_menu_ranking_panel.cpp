/*
 * Shows the ranking overlay with its six tabs and keeps at most one panel registered as open. A
 * tab choice or a timer calls Refresh, which queues a request, and RefreshLoop works the queue off
 * one pass at a time. Each pass takes a snapshot of the account, loads a page for the tab and
 * writes it through ApplyPage if no newer request or change of account has come in between. Event
 * tabs also claim a waiting reward on the way, and its message is kept in _claimedToast until the
 * pass ends. Row layout is done separately, whenever the width changes.
 */
#include "arena/main_menu_ranking_panel.h"

#include <type_traits>

#include "ui/common/overlay_registry.h"

#include "app/game_services.h"
#include "arena/ladder_manager.h"
#include "arena/rules/ranking_event_pages.h"
#include "backend/backend_service.h"
#include "backend/server_session.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/definitions/hero_database.h"
#include "core/enums.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "engine/assets/assets.h"
#include "engine/ui/ui.h"
#include "events/rewards/weekly_event_reward_texts.h"
#include "events/weekly_arena_event_manager.h"
#include "events/weekly_arena_event_schedule.h"
#include "events/weekly_boss_event_manager.h"
#include "events/weekly_boss_event_schedule.h"
#include "events/weekly_event_reward_tiers.h"
#include "events/weekly_relic_event_manager.h"
#include "events/weekly_relic_event_schedule.h"
#include "heroes/hero_tiles.h"
#include "ui/common/back_key.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using Category = MainMenuRankingPanel::RankingCategory;

constexpr Color kTabSelected{1, 0.86f, 0.42f, 1};
constexpr Color kTabNormal{0.88f, 0.82f, 0.92f, 1};
constexpr const char* kUnavailable = "Ranking unavailable - tap the selected tab to retry";
constexpr const char* kUnrankedMark = "—";

// The panel now open, or null. Show, IsOpen, Close and OnDestroy share it, which is what limits
// the overlay to one.
MainMenuRankingPanel* active = nullptr;

struct Tab {
    Category category;
    const char* label;
    const char* icon;
};

// The order here is the order of the tabs on screen, and the first entry also supplies the icon
// for a category not in the table.
constexpr Tab kTabs[] = {{Category::Attack, "ARENA", "icon/swords"},
                         {Category::MonsterKills, "MONSTER KILLS", "icon/skull"},
                         {Category::BossKills, "BOSS POINTS", "icon/boss"},
                         {Category::WeeklyBossEvent, "BOSS EVENT", "icon/dungeon"},
                         {Category::WeeklyArenaEvent, "ARENA CLASH", "icon/flag_sword"},
                         {Category::WeeklyRelicEvent, "RELIC HUNT", "icon/gems"}};

// Relies on the enum's order: the event categories must stay together at the end, beginning with
// WeeklyBossEvent.
bool IsEventTab(Category category) { return category >= Category::WeeklyBossEvent; }

const char* IconOf(Category category) {
    for (const Tab& tab : kTabs) {
        if (tab.category == category) return tab.icon;
    }
    return kTabs[0].icon;
}

// Gives 0 when offline or without a server session, so the comparison in IsCurrent still works
// there. The backend must not be null.
int64_t AccountGenerationOf(const std::shared_ptr<IBackendService>& backend) {
    const std::shared_ptr<IServerSession> server = GameServices::Server();
    return server && !backend->IsOffline() ? server->AccountGeneration() : 0;
}

// When the next event of a status's kind starts, by the calendar that the event hub counts down with.
template <class Status>
std::string NextStartOf(DateTime now) {
    using Schedule = std::conditional_t<std::is_same_v<Status, WeeklyArenaEventStatus>, WeeklyArenaEventSchedule,
                                        std::conditional_t<std::is_same_v<Status, WeeklyBossEventStatus>,
                                                           WeeklyBossEventSchedule, WeeklyRelicEventSchedule>>;
    // The schedule is picked at compile time from the status type; any type other than the arena
    // and boss ones gets the relic schedule.
    return Schedule::Next(now).startUtc.ToIso();
}

}  // namespace

QV_COMPONENT(MainMenuRankingPanel);

bool MainMenuRankingPanel::IsOpen() { return active != nullptr; }

void MainMenuRankingPanel::Show() {
    // The requested tab is used once and reset, so a later plain Show opens the arena tab and not
    // the last event shown.
    const Category category = std::exchange(_initialCategory, Category::Attack);
    if (active) {
        Widget(active).ToFront();
        // An open panel is reused and forced to refresh, even if the same tab is already loading.
        active->SelectCategory(category, true);
        return;
    }
    Widget root = Widget::Overlay("MainMenuRankingPanel", 5650);
    root->KeepAcrossScenes();
    active = &root.With<MainMenuRankingPanel>();
    OverlayRegistry::Join(active, OverlayKind::RankingPanel, IsOpen);
    // Must be set before Build, because BuildTabs colours the selected tab and Refresh loads it.
    active->_selectedCategory = category;
    active->Build();
    active->Refresh(true);
}

void MainMenuRankingPanel::ShowCategory(RankingCategory category) {
    _initialCategory = category;
    Show();
}

void MainMenuRankingPanel::ShowArenaEvent() { ShowCategory(Category::WeeklyArenaEvent); }
void MainMenuRankingPanel::ShowBossEvent() { ShowCategory(Category::WeeklyBossEvent); }
void MainMenuRankingPanel::ShowRelicEvent() { ShowCategory(Category::WeeklyRelicEvent); }

// Event boards renew themselves while they are selected. Unscaled time keeps that going when the
// game is paused or slowed, and Refresh(false) leaves the present rows up until the new ones
// arrive.
void MainMenuRankingPanel::Update() {
    FitRowsToWidth();
    if (IsEventTab(_selectedCategory) && !_loading && _content && Time::UnscaledNow() >= _nextEventRefresh) {
        Refresh(false);
    }
}

void MainMenuRankingPanel::OnDestroy() {
    // The comparison matters because Close clears active before the destruction, and a new panel
    // may have taken its place by then.
    if (active == this) active = nullptr;
}

void MainMenuRankingPanel::Close() {
    // Cleared at once, so IsOpen is false and Show can build a new panel without waiting for this
    // one to be destroyed.
    if (active == this) active = nullptr;
    Widget(this).Destroy();
}

void MainMenuRankingPanel::Build() {
    Widget root(this);
    Widget panel = root.AddTemplate("RankingPanel").Stretch();
    BackKey::Join(panel, [this] { Close(); });
    panel["TopBar/ResourceBar"].Active(false);
    panel["TopBar/Button_Back"].With<Button>().OnClick().Subscribe(Owner(this), [this] { Close(); });
    panel["TopBar/Button_Home"].With<Button>().OnClick().Subscribe(Owner(this), [this] { Close(); });
    panel["TopBar/Button_Back/Text_Title"].SetText("Ranking");
    _selfRow = panel["Board/ListMe"];
    // The player's own row stays hidden until ApplyPage finds that the list does not contain the
    // player.
    _selfRow.Active(false);
    _content = panel["Board/Scroll/Viewport/Content"];
    // The status line sits among the rows inside the scrolled content, which is why ClearRows has
    // to spare it.
    _status = _content.Add("StatusText")
                  .Preferred({1300, 76})
                  .Text("Loading...", {.size = 30, .bold = true, .color = {0.86f, 0.82f, 0.92f, 1}, .minSize = 16});
    BuildTabs(panel["TabMenu"]);
}

void MainMenuRankingPanel::BuildTabs(Widget menu) {
    for (const auto& [category, label, icon] : kTabs) {
        Widget tab = menu.AddTemplate("RankingTab").Named("Tab");
        tab["Label"].SetText(label);
        tab["Icon"].With<Image>().SetSprite(icon);
        // category is captured by value, so each button keeps its own tab after the loop ends.
        tab.With<Button>().OnClick().Subscribe(Owner(this), [this, category] { SelectCategory(category, false); });
        _tabs.emplace_back(category, tab);
    }
    UpdateTabVisuals();
}

void MainMenuRankingPanel::UpdateTabVisuals() {
    for (const auto& [category, tab] : _tabs) {
        const bool selected = category == _selectedCategory;
        Text& label = tab["Label"].With<Text>();
        label.SetColor(selected ? kTabSelected : kTabNormal);
        label.Edit().bold = selected;
        tab["TabFocusLine"].Active(selected);
    }
}

void MainMenuRankingPanel::SelectCategory(RankingCategory category, bool forceRefresh) {
    // Tapping the selected tab during a load just restates the message. Once the load is over, the
    // same tap falls through and retries, which is what the kUnavailable text promises.
    if (category == _selectedCategory && !forceRefresh && _loading) {
        SetStatus("Loading...");
        return;
    }
    _selectedCategory = category;
    UpdateTabVisuals();
    Refresh(true);
}

// Requests made during a load are merged. If the serial is 4 and three more calls arrive, it
// becomes 7: the running pass finds its token out of date and drops its page, and the loop makes
// one further pass for 7.
void MainMenuRankingPanel::Refresh(bool showLoading) {
    if (!_content) return;
    _refreshQueued = true;
    ++_refreshSerial;
    // Kept true until a pass picks it up, so a silent timer refresh cannot cancel a visible one
    // queued before it.
    _queuedShowLoading = _queuedShowLoading || showLoading;
    if (showLoading) {
        // The old rows go at once here, since they may belong to another tab.
        ClearRows();
        SetStatus("Loading...");
        _selfRow.Active(false);
    }
    if (!_loading) RefreshLoop();
}

Task<> MainMenuRankingPanel::RefreshLoop() {
    if (_loading) co_return;
    _loading = true;
    while (IsAlive() && _content && _refreshQueued) {
        const bool showLoading = _queuedShowLoading;
        // Cleared before the await, so that a request arriving during the pass sets the flag again
        // and brings another round.
        _refreshQueued = _queuedShowLoading = false;
        const int token = _refreshSerial;
        // Counted from the start of the pass, and set before it can fail, so an error does not
        // cause a new request on the next frame.
        if (IsEventTab(_selectedCategory)) _nextEventRefresh = Time::UnscaledNow() + EventRefreshIntervalSeconds;
        try {
            // The category is read here, at the start of the round, so a queued pass loads the tab
            // selected last.
            co_await RefreshPass(token, _selectedCategory, showLoading);
        } catch (const std::exception& fault) {
            Log::Warning("[Ranking] Refresh failed safely: {}", fault.what());
            // A failed pass that has been overtaken stays silent; the next round writes its own
            // status.
            if (IsAlive() && token == _refreshSerial) SetStatus(kUnavailable);
        }
    }
    // The flag has to fall on every normal way out of the loop, or Refresh would queue requests
    // that nobody works off.
    if (IsAlive()) _loading = false;
}

bool MainMenuRankingPanel::Context::IsCurrent() const {
    // Checks objects, player id and account generation together, so a switch of account is noticed
    // even where the same objects remain in use. The null test on the backend has to come first,
    // as the later terms follow the pointer.
    return backend && backend == GameServices::ActiveBackend() && profile == GameServices::Player() &&
           backend->PlayerId() == playerId && profile->playerId == playerId &&
           AccountGenerationOf(backend) == accountGeneration;
}

Task<> MainMenuRankingPanel::RefreshPass(int token, RankingCategory category, bool showLoading) {
    // The snapshot is taken before the first await, and LoadPage passes it on, so the whole pass
    // is judged against one account.
    Context context{GameServices::ActiveBackend(), GameServices::Player()};
    if (context.backend && context.profile) {
        context.playerId = context.backend->PlayerId();
        context.accountGeneration = AccountGenerationOf(context.backend);
    }
    // playerId is filled only when backend and profile both exist, so the empty test also covers
    // their absence and protects the access to profile after it.
    if (context.playerId.empty() || context.playerId != context.profile->playerId) {
        if (token == _refreshSerial) SetStatus(kUnavailable);
        co_return;
    }
    // A copy of the shared pointer lets the message outlive the panel: a reward claimed just
    // before closing is still announced.
    const std::shared_ptr<std::string> claimed = _claimedToast;
    // The scope guard comes after this await, so if loading throws, the message stays stored and a
    // later pass tells it.
    const std::optional<LadderPage> page = co_await LoadPage(context, category);
    // A reward claimed on the way is told once the board is on screen, so that the toast steps clear of its rows.
    const ScopeExit tell([claimed] {
        if (claimed->empty()) return;
        Layout::Update();
        // The exchange empties the shared text, so one claim is announced once.
        Toast::Show(std::exchange(*claimed, ""), 2.5f);
    });
    // IsAlive comes first because the other tests read members. An outdated page is dropped
    // without touching the status, which by now belongs to a newer request or account.
    if (!IsAlive() || !_content || token != _refreshSerial || !context.IsCurrent()) co_return;
    if (page && page->success) {
        ApplyPage(*page);
    } else {
        SetStatus(kUnavailable);
    }
    (void)showLoading;
}

Task<std::optional<LadderPage>> MainMenuRankingPanel::LoadPage(Context context, RankingCategory category) {
    // Cleared for each load, so an event's header cannot appear above the rows of another tab.
    _eventHeader.clear();
    if (category == Category::Attack) co_return co_await LadderManager::GetPage(1, TopCount);
    if (category == Category::WeeklyBossEvent) {
        co_return co_await LoadEventPage<WeeklyBossEventManager>(context, "Weekly Boss Rush reward claimed: ");
    }
    if (category == Category::WeeklyArenaEvent) {
        co_return co_await LoadEventPage<WeeklyArenaEventManager>(context, "Arena Clash reward claimed: ");
    }
    if (category == Category::WeeklyRelicEvent) {
        co_return co_await LoadEventPage<WeeklyRelicEventManager>(context, "Relic Hunt reward claimed: ");
    }
    // Player id and account generation form one key, such as "p1:3". When either changes, the
    // statistics are submitted again for the new owner.
    const std::string owner = fmt::format("{}:{}", context.playerId, context.accountGeneration);
    if (owner != _rankingStatsSyncOwner) {
        _rankingStatsSyncOwner = owner;
        _rankingStatsSyncAttempted = false;
    }
    if (!context.backend->IsOffline() && !_rankingStatsSyncAttempted) {
        // Marked before the request and taken back if the server answers false, so the next
        // refresh tries again; after a success, later refreshes go straight to the page.
        _rankingStatsSyncAttempted = true;
        const bool synced = co_await context.backend->SubmitRankingStats(0, 0);
        // No page is returned for a changed account; RefreshPass makes the same check and leaves
        // without an error message.
        if (!context.IsCurrent()) co_return std::nullopt;
        if (!synced) _rankingStatsSyncAttempted = false;
    }
    // The arena and event tabs have returned above, so BossKills and MonsterKills are what
    // remains.
    const RankingStatKind kind =
        category == Category::BossKills ? RankingStatKind::BossKillPoints : RankingStatKind::MonsterKills;
    co_return co_await context.backend->GetRankingStatPage(kind, 1, TopCount);
}

void MainMenuRankingPanel::ClearRows() {
    for (Node* child : _content->Children()) {
        if (child != _status.Get()) Widget(child).Destroy();
    }
}

void MainMenuRankingPanel::SetStatus(const std::string& text) {
    _status.SetText(text);
    // An empty text takes the line out of the list, so no gap is left above the rows.
    _status.Active(!text.empty());
}

void MainMenuRankingPanel::ApplyPage(const LadderPage& page) {
    ClearRows();
    // The header is empty outside the event tabs, so this also removes "Loading..." there.
    SetStatus(_eventHeader);
    const std::shared_ptr<LadderEntry>& you = page.youEntry;
    // The player counts as listed by the isYou flag or by a matching id. Empty ids are not
    // compared, otherwise two entries without an id would pass for the same player.
    const bool listed =
        you && std::ranges::any_of(page.entries, [&](const auto& entry) {
            return entry && (entry->isYou || (!entry->playerId.empty() && entry->playerId == you->playerId));
        });
    // The separate row at the board's edge appears only for a player who is missing from the list,
    // so nobody is shown twice.
    _selfRow.Active(you && !listed);
    if (you && !listed) FillRow(_selfRow, *you, true);
    int rows = 0;
    for (const std::shared_ptr<LadderEntry>& entry : page.entries) {
        // Null entries are skipped without using up one of the TopCount places.
        if (!entry || rows >= TopCount) continue;
        Widget row = _content.AddTemplate("RankingRow").Named(fmt::format("RankRow_{}", entry->rank));
        FillRow(row, *entry, false);
        ++rows;
    }
    if (rows == 0) {
        SetStatus(_eventHeader.empty() ? "No ranked players yet" : _eventHeader + " | NO RANKED PLAYERS YET");
        ShowEmptyBoard();
    }
    Layout::Update();
    // The layout is updated first so the rows have their real width. The -1 then forces a fit, as
    // the new rows need one even when the board's width is unchanged.
    _fittedWidth = -1;
    FitRowsToWidth();
}

// A board with no one on it yet: the tab's emblem stands in the middle of the board, with the status line under it.
void MainMenuRankingPanel::ShowEmptyBoard() {
    const Widget board = _content.Add("EmptyBoard").Preferred({1300, 470}).ToBack();
    board.Add("Glow").Bottom({420, 420}, {0, -40}).Image("ui/glow", {0.62f, 0.46f, 1, 0.3f});
    board.Add("Emblem").Bottom({220, 220}, {0, 60}).Icon(IconOf(_selectedCategory), kWhite.WithAlpha(0.7f));
}

// Again whenever the window's shape changes the rows' width.
void MainMenuRankingPanel::FitRowsToWidth() {
    // Update calls this each frame, so an unchanged width ends it here.
    if (!_content || _content->LocalRect().width == _fittedWidth) return;
    _fittedWidth = _content->LocalRect().width;
    for (Node* child : _content->Children()) FitRow(Widget(child));
    if (_selfRow) FitRow(_selfRow);
}

// A row of 1440 or more has room for the name's 540 beside the defence team, 430 from its right edge. A narrower one (a
// 4:3 window) moves the team towards the score, no closer than the score's box, and ends the name short of the team.
void MainMenuRankingPanel::FitRow(Widget row) {
    const Widget name = row.Find("Text_Name");
    const Widget team = row.Find("DefenseTeam");
    // The status line and the empty board are children of the same list but have no name text, and
    // are left as they are.
    if (!name) return;
    const float width = row->LocalRect().width;
    const bool narrow = team && width < 1440;
    // 1026 is the name's 540, the team's 320, the left 150 and a gap of 16. At a width of 1400 the
    // inset is 374 and the name keeps 540. At 1200 the inset stops at 340 and the name shrinks to
    // 374.
    const float inset = narrow ? std::max(340.0f, width - 1026) : 430;
    if (team) team.Right({320, 126}, {-inset, 0});
    name.Left({narrow ? std::clamp(width - inset - 320 - 150 - 16, 120.0f, 540.0f) : 540, 60}, {150, 0});
}

std::string MainMenuRankingPanel::RankText(int rank) { return rank >= 1 ? std::to_string(rank) : kUnrankedMark; }

std::string MainMenuRankingPanel::ScoreText(RankingCategory category, int score) {
    const char* unit = category == Category::Attack             ? " PWR"
                       : category == Category::MonsterKills     ? " KILLS"
                       : category == Category::WeeklyArenaEvent ? " EVENT PTS"
                                                                : " PTS";
    // Negative scores are shown as 0, so -5 on the arena tab reads "0 PWR".
    return Grouped(std::max(0, score)) + unit;
}

std::string MainMenuRankingPanel::NameOf(const LadderEntry& entry) {
    const std::string trimmed = Trim(entry.displayName);
    // Blank names and the placeholders "Player" and "Hero" are replaced: with rank 12 the row
    // reads "Player #12", without a rank just "Player".
    std::string name = !trimmed.empty() && trimmed != "Player" && trimmed != "Hero" ? trimmed
                       : entry.rank > 0 ? fmt::format("Player #{}", entry.rank)
                                        : "Player";
    // The player's own entry is marked unless the name already contains "You".
    if (entry.isYou && name.find("You") == std::string::npos) name += " (You)";
    return name;
}

void MainMenuRankingPanel::FillRow(Widget row, const LadderEntry& entry, bool ownRow) {
    // An unranked player is shown as such, never as the first.
    const bool ranked = entry.rank >= 1;
    row["Text_Rank"].SetText(RankText(entry.rank));
    // Places 1 to 3 show a medal instead of the number. The player's own row has no medals, so it
    // shows the number or the dash in every case.
    row["Text_Rank"].Active(!ranked || entry.rank > 3 || ownRow);
    const char* medals[] = {"Icon_Medal_Gold", "Icon_Medal_Silver", "Icon_Medal_Bronze"};
    for (int place = 1; place <= 3; ++place) row[medals[place - 1]].Active(!ownRow && entry.rank == place);
    row["Text_Name"].SetText(NameOf(entry));
    // The team power is used when it is at least 1, otherwise the rating, on every tab; the tab
    // decides just the unit.
    row["Text_Score"].SetText(ScoreText(_selectedCategory, entry.teamPower >= 1 ? entry.teamPower : entry.rating));
    // The own row is reused between passes and tabs, so a team from an earlier fill has to go
    // before a new one is added or another tab is shown.
    if (Widget team = row.Find("DefenseTeam")) team.Destroy();
    if (_selectedCategory == Category::Attack) AddDefenseTeam(row, entry);
}

void MainMenuRankingPanel::AddDefenseTeam(Widget row, const LadderEntry& entry) {
    Widget team = row.Add("DefenseTeam").Right({320, 126}, {-430, 0});
    for (size_t index = 0; index < 3; ++index) {
        // Ids and levels are separate lists that may be shorter than three or differ in length;
        // missing ones become an empty id and level 0.
        const std::string heroId = index < entry.defenseHeroIds.size() ? entry.defenseHeroIds[index] : "";
        const int level = index < entry.defenseHeroLevels.size() ? entry.defenseHeroLevels[index] : 0;
        const HeroData* hero = heroId.empty() ? nullptr : HeroDatabase::GetById(heroId);
        // The offsets come to 0, 108 and 216, so three slots of 96 end at 312 within the team's
        // 320.
        Widget slot = team.Add(fmt::format("HeroSlot_{}", index)).Left({96, 126}, {48.0f + 108 * index - 48, 0});
        // The collection's own tile, scaled from its height to the slot's.
        if (Widget tile = HeroTiles::CreateHeroTileNoStats(hero, slot, false)) {
            tile.Named("HeroCollectionTile").Scale(126.0f / HeroTiles::kSize.y);
            // The plain slot below is drawn only when no tile could be made for the hero.
            continue;
        }
        slot.Sliced("ui/slot_empty").CatchTaps(false);
        if (hero && !hero->portrait.empty()) slot.Add("Portrait").Stretch(8).Image(Assets::LoadSprite(hero->portrait));
        // Level 0 stands for an unknown level or an empty slot, and neither gets a label.
        if (level >= 1) {
            slot.Add("Level").AlongBottom(20, 1, 2).Text(
                fmt::format("LV {}", level), {.size = 12, .bold = true, .color = {1, 0.88f, 0.35f, 1}, .minSize = 8});
        }
    }
}

// Shared by the three event tabs, whose managers offer the same calls. Each await is followed by a
// check of the account, so a reward or page of the old account does not reach the new one's board.
template <class Manager>
Task<std::optional<LadderPage>> MainMenuRankingPanel::LoadEventPage(Context context, const char* claimedToast) {
    auto status = co_await Manager::GetStatus();
    if (!context.IsCurrent()) co_return std::nullopt;
    if (status.success && status.canClaim) {
        const auto claim = co_await Manager::ClaimReward(status.eventId);
        if (!context.IsCurrent()) co_return std::nullopt;
        // The message is stored, not shown, because RefreshPass tells it when the pass ends. A
        // refused claim is no error: the board is still loaded with the first status.
        if (claim.success && claim.claimed && claim.reward) {
            *_claimedToast = claimedToast + RankRewardContents(*claim.reward).Summarize();
            // Asked again so that the header shows the state after the claim and not "REWARD
            // READY".
            status = co_await Manager::GetStatus();
            if (!context.IsCurrent()) co_return std::nullopt;
        }
    }
    if (!status.success) co_return LadderPage{.errorMessage = OrElse(status.errorMessage, "Ranking unavailable")};
    LadderPage page = co_await Manager::GetLeaderboard(status.eventId, 1, TopCount);
    if (!context.IsCurrent()) co_return std::nullopt;
    // Comes before the header because the status is handed over by mutable reference, and the
    // header then reads whatever values it holds afterwards.
    ReconcileEventPage(page, status, context);
    _eventHeader = EventHeaderOf(status);
    co_return page;
}

template <class Status>
void MainMenuRankingPanel::ReconcileEventPage(LadderPage& page, Status& status, const Context& context) {
    // The backend's id comes first, and the profile's is used when that one is empty.
    const RankingEventPages::Viewer you{
        .playerId = OrElse(context.backend ? context.backend->PlayerId() : "", context.profile->playerId),
        .displayName = context.profile->displayName};
    // The relic status is passed as a whole, while the other two events pass their success, score
    // and rank.
    if constexpr (std::is_same_v<Status, WeeklyRelicEventStatus>) {
        RankingEventPages::ReconcileRelic(page, status, you);
    } else {
        RankingEventPages::ReconcileRanked(page, status.success, status.score, status.rank, you);
    }
}

template <class Status>
std::string MainMenuRankingPanel::EventHeaderOf(const Status& status) {
    bool rankPending = false;
    // Not every status type has this field. The requires test drops the line at compile time where
    // it is missing, and rankPending stays false.
    if constexpr (requires(const Status& s) { s.rankPending; }) rankPending = status.rankPending;
    const bool clash = std::is_same_v<Status, WeeklyArenaEventStatus>;
    std::string title = clash                                           ? "ARENA CLASH"
                        : std::is_same_v<Status, WeeklyBossEventStatus> ? "BOSS RUSH"
                                                                        : "RELIC HUNT";
    if constexpr (requires(const Status& s) { s.bossId; }) {
        if (const std::string boss = WeeklyEventRewardTexts::BossDisplayName(status.bossId); !boss.empty())
            title += " - " + ToUpper(boss);
    }
    // One reading of the clock serves both the header and the next start, so the two times cannot
    // disagree.
    const DateTime now = Clock::UtcNow();
    std::string header =
        EventHeader(title, status.success, status.canClaim, status.isActive, status.isClaimWindow, status.startsAtUtc,
                    status.endsAtUtc, status.score, status.rank, rankPending, clash, now, NextStartOf<Status>(now));
    if constexpr (requires(const Status& s) { s.progressEnabled; }) {
        if (!header.empty() && status.progressEnabled) {
            // A goal of at least 1 keeps the clamp's range valid: 7 battles of 5 print "5/5", and
            // a goal of 0 prints "0/1".
            const int goal = std::max(1, status.progressGoal);
            header += fmt::format(" | PROGRESS {}/{}", std::clamp(status.completedBattles, 0, goal), goal);
            if (status.canClaimProgress) header += " | PROGRESS REWARD READY";
        }
    }
    return header;
}

std::string MainMenuRankingPanel::RemainingTime(const std::string& utcText, DateTime now) {
    const std::optional<DateTime> when = DateTime::Parse(utcText);
    // A text that is no date gives a dash instead of a made-up time.
    if (!when) return "-";
    // Rounded up for the last hour, so 40 seconds left read "1M" and not "0M". Days and hours use
    // the rounded-down count: 1500 minutes give "1D 1H". A moment already past gives "0M".
    const int64_t minutes = std::max<int64_t>(0, static_cast<int64_t>(std::ceil((*when - now).TotalMinutes())));
    const int64_t wholeMinutes = std::max<int64_t>(0, static_cast<int64_t>((*when - now).TotalMinutes()));
    if (wholeMinutes >= 24 * 60) return fmt::format("{}D {}H", wholeMinutes / (24 * 60), wholeMinutes / 60 % 24);
    if (wholeMinutes >= 60) return fmt::format("{}H {}M", wholeMinutes / 60, wholeMinutes % 60);
    return fmt::format("{}M", minutes);
}

std::string MainMenuRankingPanel::EventHeader(const std::string& title, bool success, bool canClaim, bool isActive,
                                              bool isClaimWindow, const std::string& startsAtUtc,
                                              const std::string& endsAtUtc, int score, int rank, bool rankPending,
                                              bool arenaClash, DateTime now, const std::string& nextStartsAtUtc) {
    // An empty header makes ApplyPage hide the status line.
    if (!success) return "";
    const std::string next = nextStartsAtUtc.empty() ? "" : " | NEXT STARTS IN " + RemainingTime(nextStartsAtUtc, now);
    // The first state that applies wins, so a claimable reward hides the end time. The next start
    // is added only to "FINAL", where no other time is shown.
    const std::string state = canClaim        ? "REWARD READY"
                              : isActive      ? "ENDS IN " + RemainingTime(endsAtUtc, now)
                              : isClaimWindow ? "FINAL" + next
                                              : "STARTS IN " + RemainingTime(startsAtUtc, now);
    std::string scorePart;
    if (arenaClash) {
        // Arena Clash shows points and rank even at zero, with a dash for no rank, for example
        // "ARENA CLASH | ENDS IN 2H 5M | 120 EVENT PTS | EVENT RANK #7".
        scorePart = fmt::format(" | {} EVENT PTS | EVENT RANK {}", Grouped(std::max(0, score)),
                                rank > 0 ? fmt::format("#{}", rank) : kUnrankedMark);
    } else if (score <= 0) {
        scorePart = " | NO SCORE YET";
    } else {
        // A pending rank takes precedence over a known number, and a score without any rank is
        // printed alone.
        scorePart = " | " + Grouped(score) + " PTS" +
                    (rankPending ? " | RANK SYNCING"
                     : rank > 0  ? fmt::format(" | RANK #{}", rank)
                                 : "");
    }
    return title + " | " + state + scorePart;
}

}  // namespace qv
