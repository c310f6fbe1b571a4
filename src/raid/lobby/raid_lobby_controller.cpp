/*
 * Builds the lobby's widgets in code and keeps them in step with the raid status on the server.
 * Refresh is the centre: it captures the signed-in account, reads the status, drops an answer that
 * comes too late or for another account, and stores the rest in _lastStatus, from which the screen
 * is painted and the actions decide. Enabling the lobby, a countdown that runs out, a failed read
 * and a finished action lead back to it. _lifecycleGeneration ties each waiting call to its visit:
 * OnDisable raises it, and a call that finds another number than it started with gives up.
 */
#include "raid/lobby/raid_lobby_controller.h"

#include "app/game_services.h"
#include "backend/server_session.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/log.h"
#include "base/time.h"
#include "battle/presentation/backdrop/parallax_background.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_entry_preflight.h"
#include "raid/raid_manager.h"
#include "raid/rules/raid_entry_rules.h"
#include "raid/rules/raid_lobby_info.h"
#include "raid/rules/raid_result_texts.h"
#include "raid/rules/raid_rewards.h"
#include "raid/server/trusted_play_fab_raid_backend.h"

namespace qv {

QV_COMPONENT(RaidLobbyController);

namespace {

constexpr Color kInk{0.96f, 0.93f, 0.86f, 1};
constexpr Color kDim{0.78f, 0.74f, 0.66f, 1};
constexpr Color kBackdrop{0.06f, 0.05f, 0.08f, 1};
constexpr Color kGold{1, 0.82f, 0.3f, 1};
constexpr Color kPanel{0, 0, 0, 0.45f};
constexpr Color kPanelTint{0.86f, 0.8f, 0.9f, 0.94f};
constexpr Color kWarmOrange{1, 0.6f, 0.24f, 1};

}  // namespace

// The boss comes first because Build reads it for the backdrop, the portrait and the texts, and
// the result popup last because it looks itself up under _root, which Build creates.
void RaidLobbyController::OnCreate() {
    _boss = RaidBossDatabase::Default();
    Build();
    ShowResultPopupIfAny();
}

void RaidLobbyController::OnEnable() {
    Refresh();
    StartRoutine(KeepFresh());
}

// The countdowns and the attack's label move every second. A countdown that has run out reads the status again, and
// while the answer still shows the old end, at most every 45 seconds.
Routine RaidLobbyController::KeepFresh() {
    // Zero lets the first countdown that runs out refresh at once.
    double nextElapsedRefreshAt = 0;
    for (;;) {
        co_await Seconds(1);
        if (!_lastStatus) continue;
        Paint();
        const int64_t target = RaidLobbyInfo::CountdownTargetTicks(&*_lastStatus);
        const double now = Time::UnscaledNow();
        // A target below 1 means that no countdown runs. Two clocks are at work: UTC tells whether
        // the target has passed, and the unscaled game time spaces the reads. If a countdown ends
        // when that time is 100, the status is read at 100 and not again from here before 145,
        // unless a new target comes with the answer and ends in between. During a launch
        // LaunchAttack does its own read.
        if (target >= 1 && Clock::UtcNow().Ticks() >= target && now >= nextElapsedRefreshAt && !_launchingAttack) {
            nextElapsedRefreshAt = now + 45;
            Refresh();
        }
    }
}

// A read that brought no answer is tried again after 5 s, then 10, 20 and 30 s at most; one retry waits at a time.
void RaidLobbyController::ScheduleRefreshRetry() {
    if (_refreshRetryScheduled) return;
    _refreshRetryScheduled = true;
    // The wait is taken before the delay doubles, so the first retry uses the full 5,000 ms. After
    // 20,000 the doubled 40,000 is cut to 30,000. Refresh sets the delay back to 5,000 when a
    // status arrives.
    const int wait = _refreshRetryDelayMs;
    _refreshRetryDelayMs = std::min(2 * wait, 30'000);
    StartRoutine(RetryRefreshAfter(wait));
}

Routine RaidLobbyController::RetryRefreshAfter(int milliseconds) {
    co_await Seconds(milliseconds / 1000.0f);
    // Lowered before Refresh is called, since a read that fails again must be able to schedule the
    // next retry. A disabled lobby skips the read, and OnEnable makes a new one.
    _refreshRetryScheduled = false;
    if (IsActiveAndEnabled()) Refresh();
}

// Ends the visit: answers still on their way become stale, the action flags fall and the info
// popup goes. _retryingQuarantinedAttempt is left alone, because that retry lowers its own flag
// when it finishes.
void RaidLobbyController::OnDisable() {
    ++_lifecycleGeneration;
    ClearActionFlags();
    // With no panel open there is nothing to close, but the popup's counter still goes up, so a
    // read begun for an earlier popup finds its number outdated.
    if (_raidInfoPanel) {
        CloseRaidInfoPopup(_raidInfoPopupGeneration);
    } else {
        ++_raidInfoPopupGeneration;
    }
    // The next visit then starts a read of its own instead of joining one that began before the
    // lobby was left.
    _raidInfoStatusRefreshTask.reset();
}

// Every flag goes whatever generation set it, so no button stays stuck on its working label.
void RaidLobbyController::ClearActionFlags() { _startingRaid = _launchingAttack = _claimingRaidRewards = false; }

// Widgets added later lie over earlier ones, so the backdrop has to come first. The state icon is
// hidden and the progress text empty, as there is no status to show yet.
void RaidLobbyController::Build() {
    _root = Widget(this).Canvas(100).Add("RaidLobbyRoot").Stretch();
    BuildParallaxBackdrop(_root);
    // The game's gold frame round the whole lobby, which takes no taps.
    _root.Add("LobbyFrame").Stretch(10).Sliced("ui/popup_frame");
    BuildHeader(_root);
    BuildHpBlock(_root);
    // The column is 640 wide and stands 40 from the right edge, so it takes up 680. The header and
    // the HP block end 700 from that edge, which leaves a gap of 20; a wider column needs both of
    // them changed too.
    Widget column = _root.Add("RightColumn").Right({640, 1000}, {-40, 0}).Sliced("ui/panel", kPanelTint, kPanel);
    _stateText = column.Add("State")
                     .AlongTop(96, -26, 36)
                     .Text("Checking the raid...", {.size = 30, .color = kInk, .minSize = 20});
    _stateIcon = column.Add("StateIcon").TopLeft({44, 44}, {26, -26}).Icon("icon/sword", {1, 0.42f, 0.36f, 1});
    _stateIcon.Active(false);
    BuildDifficultySelector(column);
    Widget card = column.Add("ProgressCard").Top({580, 200}, {0, -250}).Sliced("ui/inset", kWhite, kPanel);
    card.Add("CardCrystal").TopLeft({44, 44}, {16, -16}).Icon("icon/shard_epic", {0.74f, 0.52f, 1, 1});
    _yourDamageText = card.Add("Progress").Stretch({72, 14, 18, 14});
    _yourDamageText.Text("", {.size = 24, .color = kInk, .align = Align::TopLeft, .minSize = 17});
    BuildActions(column);
}

// The boss's own battle layers behind the lobby, warmed by embers below and darkened by a veil.
void RaidLobbyController::BuildParallaxBackdrop(Widget root) {
    root.Add("BgBase").Stretch().Image(kBackdrop);
    std::vector<Texture> layers;
    if (_boss) {
        for (const std::string& key : _boss->battleParallaxLayers) layers.push_back(Assets::LoadTexture(key));
    }
    // Taken when there is no boss or the boss lists no layers. The other branch may therefore use
    // _boss without a test, because layers can only have come from it.
    if (layers.empty()) {
        root.Add("BgSprite").Stretch().Image("ui/backdrop", {0.55f, 0.3f, 0.3f, 1}, kBackdrop);
    } else {
        // Each layer keeps its shape, its middle showing, as in the fight.
        Widget parallax = root.Add("BgLayers").Stretch();
        auto& backdrop = parallax.Add("ParallaxBackground").With<ParallaxBackground>();
        backdrop.Setup(layers, _boss->battleParallaxSpeeds, parallax, {}, true);
        backdrop.SetGlobalTint({1, 0.96f, 0.92f, 1});
    }
    // The embers cover the lower 45 percent of the screen. The veil goes over them and the layers
    // alike, so it has to stay last.
    root.Add("BgEmber").Anchors({0, 0}, {1, 0.45f}).Image({0.92f, 0.32f, 0.1f, 0.2f});
    root.Add("BgVeil").Stretch().Image({0.05f, 0.02f, 0.04f, 0.36f});
}

// The banner over the boss: whose raid it is, the boss's name and title, on a panel of its own so that the sky's
// light behind it never shows through the words.
void RaidLobbyController::BuildHeader(Widget root) {
    Widget header = root.Add("Header").Stretch({40, 30, 700, 300});
    // The portrait is added before the panel, so the panel with the names covers it where they
    // overlap. A boss without a portrait just leaves the space empty.
    if (_boss && !_boss->portrait.empty())
        header.Add("Portrait").Centered({560, 560}, {0, -40}).Image(_boss->portrait, kWhite, {0.3f, 0.1f, 0.1f, 1});
    Widget panel = header.Add("HeaderPanel").AlongTop(200, 0, 0).Sliced("ui/panel", kPanelTint, kPanel);
    panel.Add("GuildBadge").Left({112, 112}, {28, 0}).Icon("icon/guild");
    Widget words = panel.Add("Words").Stretch({160, 18, 30, 18});
    words.Add("Kicker").AlongTop(34).Text(
        "GUILD RAID",
        {.size = 26, .bold = true, .color = kWarmOrange, .align = Align::Left, .font = "font/display", .spacing = 12});
    // The fixed name here and the fixed title below appear only when the database gave no default
    // boss.
    _bossNameText = words.Add("BossName")
                        .AlongTop(68, -34)
                        .Text(_boss ? _boss->displayName : "Duzezo, the Gloam Devourer", {.size = 50,
                                                                                          .bold = true,
                                                                                          .color = kGold,
                                                                                          .align = Align::Left,
                                                                                          .font = "font/display",
                                                                                          .minSize = 28,
                                                                                          .wrap = false});
    words.Add("Rule").AlongTop(3, -106, 0).Image({kWarmOrange.r, kWarmOrange.g, kWarmOrange.b, 0.7f});
    words.Add("Title").AlongTop(40, -118).Text(
        _boss ? _boss->title : "Titan of the Burning Dark",
        {.size = 28, .color = kDim, .align = Align::Left, .minSize = 18, .wrap = false, .italic = true});
}

// The track, the fill, the border and the number are stacked in this order, so the number stays
// readable over the fill. The fill is built at full width and the number empty; both are kept in
// members so they can follow the status.
void RaidLobbyController::BuildHpBlock(Widget root) {
    Widget block = root.Add("HpBlock").Anchors({0, 0}, {1, 0}).Offsets({40, 36}, {-700, 186});
    block.Add("HpLabel").AlongTop(40, 0).Text("SHARED BOSS HP",
                                              {.size = 26, .bold = true, .color = kDim, .spacing = 6});
    Widget frame = block.Add("HpFrame").AlongBottom(100, 0).Sliced("ui/panel", kPanelTint, kPanel);
    Widget bar = frame.Add("HpBar").Stretch({24, 24});
    bar.Add("Bg").Stretch().Sliced("ui/bar_track", {0.12f, 0.1f, 0.2f, 0.98f});
    _hpFill = bar.Add("Fill").Anchors({0, 0}, {1, 1}, 4).Sliced("ui/bar_white");
    bar.Add("Border").Stretch().Sliced("ui/outline_thin", {1, 0.82f, 0.45f, 0.8f});
    _hpText = bar.Add("HpText").Stretch().Text("", {.size = 28, .bold = true, .color = kInk});
    _hpText.Outline({0.1f, 0.05f, 0.1f, 0.9f}, {1.5f, -1.5f});
}

// The display font, bold and spaced, in the lobby's cream: the look of every button of the lobby.
void RaidLobbyController::PolishButton(Widget button) {
    // Edits the style of the child named "Label", so button.Label must have been called before.
    // Size and maximum are set together, which replaces whatever size the caller gave the label.
    TextStyle& style = button["Label"].With<Text>().Edit();
    style.font = "font/display";
    style.size = style.maxSize = 28;
    style.minSize = 18;
    style.bold = true;
    style.spacing = 2;
    style.color = {1, 0.94f, 0.82f, 1};
}

// The size is only a preferred one, since the column's layout places the button. The side padding
// of 24 keeps a long label off the sprite's edges, and the label shrinks to 18 at the least
// instead of wrapping.
Widget RaidLobbyController::AddButton(Widget column, const char* name, const char* label, const char* sprite,
                                      Action handler) {
    Widget button = column.Add(name).Preferred({520, 92}).Sliced(sprite).Button(this, std::move(handler));
    button.Label(label, {.size = 28, .bold = true, .minSize = 18, .wrap = false}, {24, 0});
    PolishButton(button);
    return button;
}

Widget RaidLobbyController::AddInfoButton(Widget row, const char* name, const char* label, const SpriteSource& icon,
                                          Color iconTint, Action handler) {
    Widget button = row.Add(name).Preferred({280, 80}).Sliced("ui/button_green").Button(this, std::move(handler));
    button.Label(label, {.size = 24, .bold = true, .minSize = 17, .wrap = false}, {62, 0, 14, 0});
    PolishButton(button);
    // PolishButton has just forced 28 on the label, so the smaller size and the tighter spacing
    // must be set again after it. Before that call they would be lost.
    button["Label"].With<Text>().Edit().size = button["Label"].With<Text>().Edit().maxSize = 24;
    button["Label"].With<Text>().Edit().spacing = 1;
    button.Add("Icon").Left({44, 44}, {16, 2}).Icon(icon, iconTint);
    // A darker green than the main actions', so that the raid's own buttons lead.
    button.Tints({.normal = {0.5f, 0.68f, 0.42f, 1},
                  .highlighted = {0.58f, 0.76f, 0.5f, 1},
                  .pressed = {0.39f, 0.54f, 0.33f, 1},
                  .disabled = {0.32f, 0.38f, 0.3f, 1},
                  .fadeSeconds = 0.1f});
    return button;
}

// The two popups' buttons under the progress card; the raid's own actions at the foot of the column, CLAIM REWARDS
// over the one slot that START RAID, ATTACK and RETRY SAVE share, and BACK last.
void RaidLobbyController::BuildActions(Widget column) {
    // Two buttons of 280 and a gap of 20 fill the 580 exactly. The progress card starts at 250 and
    // is 200 high, so it ends at 450 and this row begins 20 below it.
    Widget info = column.Add("Info").Top({580, 80}, {0, -470}).Row({.spacing = 20});
    _damageBtn =
        AddInfoButton(info, "GuildDamage", "GUILD DAMAGE", "icon/guild", kWhite, [this] { ShowLeaderboardModal(); });
    _tiersBtn = AddInfoButton(info, "RewardTiers", "REWARD TIERS", "icon/shard_epic", {0.74f, 0.52f, 1, 1},
                              [this] { ShowTiersModal(); });
    // The column is 1000 high, so 390 remain between the 580 above and the 30 below. Three buttons
    // of 92 with two gaps of 14 take 304 and fit; four would take 410 and would not. That is why
    // the start, attack and retry buttons must not show together with CLAIM REWARDS and BACK.
    Widget actions = column.Add("Actions").Stretch({40, 580, 40, 30}).Column({.spacing = 14, .align = Align::Bottom});
    _claimBtn = AddButton(actions, "Claim", "CLAIM REWARDS", "ui/button_green", [this] { OnClaim(); });
    _startBtn = AddButton(actions, "Start", "START NORMAL RAID", "ui/button_green", [this] { OnStart(); });
    _attackBtn = AddButton(actions, "Attack", "ATTACK", "ui/button_ornate_red", [this] { OnAttack(); });
    _retryBtn = AddButton(actions, "RetrySave", "RETRY SAVE", "ui/button_green", [this] { OnRetrySavedAttempt(); });
    _retryBtn->SetActive(false);
    _backBtn = AddButton(actions, "Back", "BACK", "ui/button_gray", [this] { OnBack(); });
    _backBtn.Add("Icon").Left({52, 52}, {22, 0}).Icon("ui/back");
}

Task<std::shared_ptr<RaidStatusView>> RaidLobbyController::GetRaidInfoStatusSingleFlight(
    const RaidStatusAccountScope& scope) {
    // A read is shared only while it runs and only for the same account. A completed one is never
    // handed out again, so this is no cache. When the account changes during a read, a new one
    // replaces it here, and the earlier caller still holds its own task and drops the answer by
    // its scope.
    if (!_raidInfoStatusRefreshTask || _raidInfoStatusRefreshTask->IsCompleted() ||
        !RaidStatusScopesMatch(_raidInfoStatusRefreshScope, scope)) {
        _raidInfoStatusRefreshTask = RaidManager::GetStatusAsync();
        _raidInfoStatusRefreshScope = scope;
    }
    return *_raidInfoStatusRefreshTask;
}

// Also serves as the test whether the lobby can act at all, since a missing service, profile or
// raid backend, or an empty player id, gives no scope. The scope shares ownership of the backends
// and the profile, so while it is held no new object can take their address and pass for the old
// one.
std::optional<RaidLobbyController::RaidStatusAccountScope> RaidLobbyController::CaptureRaidStatusAccountScope() {
    const GameServices* services = GameServices::Instance();
    if (!services || !services->Backend() || !services->CurrentPlayer() || !RaidManager::Backend() ||
        services->CurrentPlayer()->playerId.empty()) {
        return std::nullopt;
    }
    const std::shared_ptr<IServerSession> server = GameServices::Server();
    return RaidStatusAccountScope{.services = services,
                                  .backend = services->Backend(),
                                  .profile = services->CurrentPlayer(),
                                  .raidBackend = RaidManager::Backend(),
                                  .playerId = services->CurrentPlayer()->playerId,
                                  .accountGeneration = server ? server->AccountGeneration() : 0};
}

bool RaidLobbyController::RaidStatusAccountScopeIsCurrent(const std::optional<RaidStatusAccountScope>& scope) {
    if (!scope) return false;
    const GameServices* services = GameServices::Instance();
    // The service root is compared before it is used. The player id is compared besides the
    // profile pointer, because the same profile object could come to carry another id.
    if (services != scope->services || !services || services->Backend() != scope->backend ||
        services->CurrentPlayer() != scope->profile || RaidManager::Backend() != scope->raidBackend ||
        scope->profile->playerId != scope->playerId) {
        return false;
    }
    // Online, the server client must still be signed in as that player, in the same account generation.
    const std::shared_ptr<IServerSession> server = GameServices::Server();
    // Offline there is no server client, and the tests above decide alone. Online, a different
    // account generation ends the scope even when the player id is the same.
    return !server || (GameServices::SignedInPlayerId() == scope->playerId &&
                       server->AccountGeneration() == scope->accountGeneration);
}

// Compares two captured scopes with each other, while RaidStatusAccountScopeIsCurrent compares one
// with the live services. Two empty scopes do not match, so a lobby that has no status yet counts
// as belonging to another account.
bool RaidLobbyController::RaidStatusScopesMatch(const std::optional<RaidStatusAccountScope>& a,
                                                const std::optional<RaidStatusAccountScope>& b) {
    return a && b && a->services == b->services && a->backend == b->backend && a->profile == b->profile &&
           a->raidBackend == b->raidBackend && a->playerId == b->playerId &&
           a->accountGeneration == b->accountGeneration;
}

bool RaidLobbyController::LastStatusBelongsToCurrentAccount() const {
    return _lastStatus && RaidStatusAccountScopeIsCurrent(_lastStatusScope);
}

void RaidLobbyController::TrackCadenceBlock(const RaidStatusView& status) {
    const int64_t next = status.nextRaidEligibleAtUtcTicks;
    // The tick count is sent as Unix milliseconds, and a value below 1, which stands for no known
    // time, is sent as 0.
    TrustedPlayFabRaidBackend::TrackParticipationCadenceBlocked(
        "lobby", status.raidParticipationPolicyVersion,
        next >= 1 ? static_cast<double>(DateTime::FromTicks(next).UnixMilliseconds()) : 0);
}

// Each new situation that blocks an attack is reported once a visit, and a cadence block at every answer (its
// report keeps its own pace).
void RaidLobbyController::TrackStatusBlocks(const RaidStatusView& status) {
    if (!status.raidParticipationEligible) TrackCadenceBlock(status);
    const bool pending = RaidManager::HasPendingAttemptSubmission();
    const bool quarantined = RaidManager::HasQuarantinedAttemptSubmission();
    const std::string reason = RaidEntryRules::StartBlockReason(&status, quarantined, pending);
    // The key holds what makes a situation new: when the attempts left go from 2 to 1, it differs
    // and is reported again, while the same answer read twice is not. Only the last key is
    // remembered, so a situation that returns after another one counts as new.
    const std::string key = fmt::format("{}|{}|{}|{}|{}", reason, ToString(status.state), status.myAttemptsRemaining,
                                        pending ? "pending" : "clear", quarantined ? "quarantined" : "normal");
    if (key == _lastTrackedStartBlockKey) return;
    _lastTrackedStartBlockKey = key;
    RaidEntryPreflight::TrackStartBlockReason("lobby_status", reason, &status);
}

// Reads the status for the account signed in now and stores it together with that account's scope.
// Both tests of the scope are needed: the one before the read clears what belonged to someone
// else, and the one after it drops an answer that the account did not wait for.
Task<> RaidLobbyController::Refresh() {
    const int generation = _lifecycleGeneration;
    const std::optional<RaidStatusAccountScope> scope = CaptureRaidStatusAccountScope();
    // Without an account nothing may stay on show, so the status, its scope and the selection are
    // forgotten. The retry keeps asking until an account is there.
    if (!scope) {
        _lastStatus.reset();
        _lastStatusScope.reset();
        _difficultySelectionScope.reset();
        _selectedDifficulty = RaidDifficulty::Normal;
        PaintDifficulty();
        UpdateQuarantineRetryAction();
        co_return ScheduleRefreshRetry();
    }
    // What another account's read showed goes at once, and a selection made for it with it.
    if (!RaidStatusScopesMatch(_lastStatusScope, scope)) {
        _lastStatus.reset();
        _lastStatusScope.reset();
        PaintDifficulty();
    }
    // The selection has a scope of its own because a status may be long in coming. If the first
    // read fails, _lastStatusScope stays empty, but a difficulty chosen meanwhile survives the
    // retries, since its own scope still matches.
    if (!RaidStatusScopesMatch(_difficultySelectionScope, scope)) {
        _difficultySelectionScope = scope;
        _selectedDifficulty = RaidDifficulty::Normal;
    }
    std::shared_ptr<RaidStatusView> status;
    try {
        status = co_await GetRaidInfoStatusSingleFlight(*scope);
    } catch (const std::exception& fault) {
        Log::Warning("[RaidLobby] status failed: {}", fault.what());
    }
    // Returns without scheduling a retry or touching a member, for by now they may belong to a
    // later visit or another account.
    if (!IsAlive() || !IsActiveAndEnabled() || generation != _lifecycleGeneration ||
        !RaidStatusAccountScopeIsCurrent(scope))
        co_return;
    // A failed read keeps the status already held for this account, so the Paint below still has
    // something to show while the retry waits.
    if (!status) {
        ScheduleRefreshRetry();
    } else {
        _refreshRetryDelayMs = 5000;
        TrackStatusBlocks(*status);
        SynchronizeDifficultySelection(*status, *scope);
        _lastStatus = *status;
        _lastStatusScope = scope;
        if (!status->raidBossId.empty()) {
            // An id that the database does not know leaves the previous boss in place, so _boss
            // never turns null here.
            if (const RaidBossDefinition* boss = RaidBossDatabase::GetById(status->raidBossId)) _boss = boss;
        }
    }
    Paint();
    // Asked after every completed read, not only when the lobby is created, because a saved
    // attempt can be settled while the player is looking at the lobby.
    ShowResultPopupIfAny();
}

}  // namespace qv
