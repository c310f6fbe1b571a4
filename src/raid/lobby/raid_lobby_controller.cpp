#include "raid/lobby/raid_lobby_controller.h"

#include "base/clock.h"
#include "base/format.h"
#include "base/log.h"
#include "base/time.h"
#include "battle/presentation/backdrop/parallax_background.h"
#include "core/profile/current_player.h"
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

}  // namespace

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
    double nextElapsedRefreshAt = 0;
    for (;;) {
        co_await Seconds(1);
        if (!_lastStatus) continue;
        Paint();
        const int64_t target = RaidLobbyInfo::CountdownTargetTicks(&*_lastStatus);
        const double now = Time::UnscaledNow();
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
    const int wait = _refreshRetryDelayMs;
    _refreshRetryDelayMs = std::min(2 * wait, 30'000);
    StartRoutine(RetryRefreshAfter(wait));
}

Routine RaidLobbyController::RetryRefreshAfter(int milliseconds) {
    co_await Seconds(milliseconds / 1000.0f);
    _refreshRetryScheduled = false;
    if (IsActiveAndEnabled()) Refresh();
}

void RaidLobbyController::OnDisable() {
    ++_lifecycleGeneration;
    ClearActionFlags();
    if (_raidInfoPanel) {
        CloseRaidInfoPopup(_raidInfoPopupGeneration);
    } else {
        ++_raidInfoPopupGeneration;
    }
    _raidInfoStatusRefreshTask.reset();
}

// Every flag goes whatever generation set it, so no button stays stuck on its working label.
void RaidLobbyController::ClearActionFlags() { _startingRaid = _launchingAttack = _claimingRaidRewards = false; }

void RaidLobbyController::Build() {
    _root = Widget(this).Canvas(100);
    BuildParallaxBackdrop(_root);
    BuildHeader(_root);
    Widget column = _root.Add("Column").Right({620, 900}, {-50, -40}).Image(kPanel);
    _stateText = column.Add("State")
                     .AlongTop(90, -20, 30)
                     .Text("Checking the raid...", {.size = 30, .color = kInk, .minSize = 20});
    BuildDifficultySelector(column);
    BuildActions(column);
    Widget card = column.Add("ProgressCard").Top({560, 190}, {0, -240}).Image(kPanel);
    card.Add("CardCrystal").TopLeft({40, 40}, {14, -14}).Icon("icon/shard_epic", {0.74f, 0.52f, 1, 1});
    _yourDamageText = card.Add("Progress").Stretch({64, 12, 16, 12});
    _yourDamageText.Text("", {.size = 24, .color = kInk, .align = Align::TopLeft, .minSize = 14});
    _backBtn =
        _root.Add("Back").TopLeft({200, 80}, {30, -30}).Sliced("ui/button_green").Button(this, [this] { OnBack(); });
    _backBtn.Label("BACK", {.size = 32, .bold = true});
}

// The boss's own battle layers behind the lobby, warmed by embers below and darkened by a veil.
void RaidLobbyController::BuildParallaxBackdrop(Widget root) {
    root.Add("BgBase").Stretch().Image(kBackdrop);
    std::vector<Texture> layers;
    if (_boss) {
        for (const std::string& key : _boss->battleParallaxLayers) layers.push_back(Assets::LoadTexture(key));
    }
    if (layers.empty()) {
        root.Add("BgSprite").Stretch().Image("ui/backdrop", {0.55f, 0.3f, 0.3f, 1}, kBackdrop);
    } else {
        // Each layer keeps its shape, its middle showing, as in the fight.
        Widget parallax = root.Add("BgLayers").Stretch();
        auto& backdrop = parallax.Add("ParallaxBackground").With<ParallaxBackground>();
        backdrop.Setup(layers, _boss->battleParallaxSpeeds, parallax, {}, true);
        backdrop.SetGlobalTint({1, 0.96f, 0.92f, 1});
    }
    root.Add("BgEmber").Anchors({0, 0}, {1, 0.45f}).Image({0.92f, 0.32f, 0.1f, 0.2f});
    root.Add("BgVeil").Stretch().Image({0.05f, 0.02f, 0.04f, 0.36f});
}

void RaidLobbyController::BuildHeader(Widget root) {
    // The left side up to the right-hand column, so that on a narrower screen the bar stops short of it.
    Widget header = root.Add("Header").Stretch({50, 130, 690, 50});
    if (_boss && !_boss->portrait.empty())
        header.Add("Portrait").Centered({560, 560}, {0, 40}).Image(_boss->portrait, kWhite, {0.3f, 0.1f, 0.1f, 1});
    _bossNameText =
        header.Add("BossName")
            .AlongTop(80, -10)
            .Text(_boss ? _boss->displayName : "GUILD RAID", {.size = 48, .bold = true, .color = kGold, .minSize = 28});
    header.Add("Title").AlongTop(50, -90).Text(_boss ? _boss->title : "", {.size = 28, .color = kDim});
    Widget bar = header.Add("HpBar").AlongBottom(56, 80, 60).Image({0.15f, 0.05f, 0.05f, 1});
    header.Add("HpLabel").AlongBottom(36, 140, 60).Text("SHARED BOSS HP", {.size = 24, .bold = true, .color = kDim});
    _hpFill = bar.Add("Fill").Anchors({0, 0}, {1, 1}, 4).Image(kWhite);
    _hpText = bar.Add("Value").Stretch().Text("", {.size = 28, .bold = true, .color = kInk});
}

Widget RaidLobbyController::AddButton(Widget column, const char* name, const char* label, const char* sprite,
                                      Action handler) {
    Widget button = column.Add(name).Preferred({500, 96}).Sliced(sprite).Button(this, std::move(handler));
    button.Label(label, {.size = 34, .bold = true, .minSize = 20});
    return button;
}

// The two popups' buttons under the progress card; the raid's own actions at the foot of the column, CLAIM REWARDS
// over the one slot that START RAID, ATTACK and RETRY SAVE share.
void RaidLobbyController::BuildActions(Widget column) {
    Widget info = column.Add("Info").Top({500, 80}, {0, -450}).Row({.spacing = 20});
    Widget actions = column.Add("Actions").Stretch({30, 550, 30, 30}).Column({.spacing = 16, .align = Align::Bottom});
    const TextStyle infoStyle{.size = 26, .bold = true, .minSize = 18};
    _damageBtn = info.Add("GuildDamage").Preferred({240, 80}).Sliced("ui/button_green").Button(this, [this] {
        ShowLeaderboardModal();
    });
    _damageBtn.Label("GUILD DAMAGE", infoStyle, {12, 0});
    _tiersBtn = info.Add("RewardTiers").Preferred({240, 80}).Sliced("ui/button_green").Button(this, [this] {
        ShowTiersModal();
    });
    _tiersBtn.Label("REWARD TIERS", infoStyle, {12, 0});
    _claimBtn = AddButton(actions, "Claim", "CLAIM REWARDS", "ui/button_blue", [this] { OnClaim(); });
    _startBtn = AddButton(actions, "Start", "START NORMAL RAID", "ui/button_green", [this] { OnStart(); });
    _attackBtn = AddButton(actions, "Attack", "ATTACK", "ui/button_red", [this] { OnAttack(); });
    _retryBtn = AddButton(actions, "RetrySave", "RETRY SAVE", "ui/button_green", [this] { OnRetrySavedAttempt(); });
    _retryBtn->SetActive(false);
}

Task<std::shared_ptr<RaidStatusView>> RaidLobbyController::GetRaidInfoStatusSingleFlight() {
    const std::string player = CurrentPlayerId();
    if (!_raidInfoStatusRefreshTask || _raidInfoStatusRefreshTask->IsCompleted() ||
        _raidInfoStatusRefreshPlayerId != player) {
        _raidInfoStatusRefreshTask = RaidManager::GetStatusAsync();
        _raidInfoStatusRefreshPlayerId = player;
    }
    return *_raidInfoStatusRefreshTask;
}

bool RaidLobbyController::HasAccount() { return !CurrentPlayerId().empty() && RaidManager::Backend(); }

std::string RaidLobbyController::CurrentPlayerId() {
    const std::shared_ptr<PlayerProfile> player = CurrentPlayer::Get();
    return player ? player->playerId : "";
}

bool RaidLobbyController::LastStatusBelongsToCurrentAccount() const {
    return _lastStatus && _lastStatusPlayerId == CurrentPlayerId();
}

void RaidLobbyController::TrackCadenceBlock(const RaidStatusView& status) {
    const int64_t next = status.nextRaidEligibleAtUtcTicks;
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
    const std::string key = fmt::format("{}|{}|{}|{}|{}", reason, ToString(status.state), status.myAttemptsRemaining,
                                        pending ? "pending" : "clear", quarantined ? "quarantined" : "normal");
    if (key == _lastTrackedStartBlockKey) return;
    _lastTrackedStartBlockKey = key;
    RaidEntryPreflight::TrackStartBlockReason("lobby_status", reason, &status);
}

Task<> RaidLobbyController::Refresh() {
    const int generation = _lifecycleGeneration;
    const std::string player = CurrentPlayerId();
    std::shared_ptr<RaidStatusView> status;
    try {
        status = co_await GetRaidInfoStatusSingleFlight();
    } catch (const std::exception& fault) {
        Log::Warning("[RaidLobby] status failed: {}", fault.what());
    }
    if (!IsAlive() || generation != _lifecycleGeneration || player != CurrentPlayerId()) co_return;
    if (!status) {
        ScheduleRefreshRetry();
    } else {
        _refreshRetryDelayMs = 5000;
        TrackStatusBlocks(*status);
        SynchronizeDifficultySelection(*status, player);
        _lastStatus = *status;
        _lastStatusPlayerId = player;
        if (!status->raidBossId.empty()) {
            if (const RaidBossDefinition* boss = RaidBossDatabase::GetById(status->raidBossId)) _boss = boss;
        }
    }
    Paint();
    ShowResultPopupIfAny();
}

}  // namespace qv
