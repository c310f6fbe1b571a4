/*
 * Runs the arena screen: it syncs the defence team, loads the opponents, counts down to the next
 * reload and opens the tiers, rewards and defence panels. StartUp holds everything back through
 * _initializing until the sync has ended, then calls RefreshAll. Reloads go through
 * RefreshOpponentsAsync, one at a time: _fetching marks a running load and _opponentRefreshQueued
 * asks for one more after it. LadderManager's state generation tells whether a load was overtaken
 * by a newer state. After a wait the code checks that the screen still exists before touching it,
 * and the loads also check that the account is unchanged.
 */
#include "arena/pro/qv_arena_pro_controller.h"

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "arena/ladder_manager.h"
#include "arena/pro/opponent_row_view.h"
#include "arena/pvp_manager.h"
#include "arena/ui/arena_defense_panel.h"
#include "arena/ui/arena_tiers_popup.h"
#include "arena/ui/ladder_reward_popup.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/back_key.h"
#include "ui/common/top_bar.h"

namespace qv {
namespace {

constexpr const char* kIntroMessage =
    "Welcome to the <color=#FFD64A>Arena</color>! Battle rival teams to climb the ranks - you get a few attacks each "
    "day. Set your own <color=#FFD64A>defense team</color> to fight back while you're away!";

}  // namespace

QV_COMPONENT(QVArenaProController);

// Compares the backend and profile by identity and the player id by value, against what the caller
// captured before waiting. A null profile never matches.
bool QVArenaProController::IsSameArenaAccount(const std::shared_ptr<IBackendService>& backend,
                                              const std::shared_ptr<PlayerProfile>& profile,
                                              const std::string& playerId) {
    const GameServices* services = GameServices::Instance();
    return services && services->Backend() == backend && profile && services->CurrentPlayer() == profile &&
           profile->playerId == playerId;
}

void QVArenaProController::OnCreate() {
    ClearOpponentRows();
    TopBar::Wire(Widget(this)["TopBar"], "", this, [this] { Back(); });
}

void QVArenaProController::OnEnable() {
    // Removing any earlier subscription first keeps it to one handler per event.
    LadderManager::ArenaStateChanged().Unsubscribe(Owner(this));
    LadderManager::ArenaStateChanged().Subscribe(this, &QVArenaProController::HandleArenaStateChanged);
}

void QVArenaProController::OnDisable() {
    LadderManager::ArenaStateChanged().Unsubscribe(Owner(this));
    // Drops a request made before the screen was hidden. A load still running can rerun on its own
    // account if its generation went stale and the screen is enabled again by then.
    _opponentRefreshQueued = false;
}

void QVArenaProController::OnFirstFrame() { StartUp(); }

Task<> QVArenaProController::StartUp() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const std::shared_ptr<IBackendService> backend = GameServices::ActiveBackend();
    // Captured before the wait, since the player may be another one when the sync returns.
    const std::string playerId = profile ? profile->playerId : "";
    if (profile) {
        PvPManager::RefreshDailyAttacks(*profile);
        PvPManager::MergePrefsIntoProfile(*profile);
    }
    ApplySafeAreaInsets();
    if (editTeamButton) editTeamButton->OnClick().Subscribe(this, &QVArenaProController::OpenDefenseSetup);
    if (viewTiersButton) viewTiersButton->OnClick().Subscribe(this, &QVArenaProController::OpenTiers);
    _timeLeft = refreshInterval;
    if (profile && backend) {
        try {
            co_await LadderManager::SyncDefenseTeamMetadataAsync();
        } catch (const std::exception& fault) {
            // A failed sync is only logged; the screen still opens with what it has.
            Log::Warning("[Arena] Defense metadata sync failed: {}", fault.what());
        }
    }
    if (!IsAlive()) co_return;
    // Leaves _initializing set, so the screen starts no refresh for an account it wasn't opened
    // with.
    if (profile && !IsSameArenaAccount(backend, profile, playerId)) co_return;
    // Must come before RefreshAll, which returns at once while this is set.
    _initializing = false;
    RefreshAll();
    ClaimPendingLadderRewards();
    if (ArenaOnboarding::IsIntroPending()) StartRoutine(ShowArenaIntroSoon());
}

Routine QVArenaProController::ShowArenaIntroSoon() {
    co_await RealSeconds(0.4f);
    // Checked again because the intro may have been finished elsewhere during the delay.
    if (ArenaOnboarding::IntroDone()) co_return;
    ArenaOnboarding::MarkIntroDone();
    TutorialPopup::SetSpeakerName("Diza");
    TutorialPopup::ShowSequence({{.message = kIntroMessage}}, TutorialPopup::DizaPortrait(), {}, "arena_intro");
}

// Moves the sides of UIRoot inside the screen's safe area, leaving its top and bottom alone.
// Screen pixels are divided by the canvas scale and 8 units are added: a left inset of 88 pixels
// at scale 2 gives 88 / 2 + 8 = 52. A side without an inset gets 0, not 8.
void QVArenaProController::ApplySafeAreaInsets() {
    const Rect safe = Screen::SafeArea();
    const float left = std::max(0.0f, safe.x);
    const float right = std::max(0.0f, Screen::Width() - (safe.x + safe.width));
    if (left <= 0.5f && right <= 0.5f) return;
    const Widget canvas = Widget(this).RootCanvas();
    const float scale = canvas && canvas->Scale().x > 0 ? canvas->Scale().x : 1;
    const Widget root = Widget(this).Find("UIRoot");
    if (!root || root.Parent() != Widget(this)) return;
    const float leftInset = left > 0 ? left / scale + 8 : 0;
    const float rightInset = right > 0 ? right / scale + 8 : 0;
    root.Offsets({leftInset, root->OffsetMin().y}, {-rightInset, root->OffsetMax().y});
}

void QVArenaProController::Update() {
    BackKey::Press(backButton);
    if (!_initializing) {
        _timeLeft -= Time::Delta();
        if (_timeLeft <= 0) {
            // Restarted even if the request is only queued, so a slow load doesn't cause a request
            // on each frame.
            _timeLeft = refreshInterval;
            RequestRefresh();
        }
    }
    if (refreshTimer) {
        // Fractions are cut off and seconds padded: 125.9 left shows as 2:05.
        const int t = static_cast<int>(std::max(0.0f, _timeLeft));
        refreshTimer->SetText(_initializing ? "Syncing Arena..."
                                            : fmt::format("Refreshes in {}:{:02}", t / 60, t % 60));
    }
    UpdateResetLabel();
}

void QVArenaProController::RequestRefresh() {
    if (_initializing) return;
    if (_fetching) {
        // A flag, not a count: several requests during one load lead to a single rerun.
        _opponentRefreshQueued = true;
        return;
    }
    RefreshOpponentsAsync();
}

void QVArenaProController::RefreshOpponents() { RequestRefresh(); }

void QVArenaProController::RefreshAll() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (_initializing || !profile) return;
    PvPManager::RefreshDailyAttacks(*profile);
    RefreshPlayerStats(profile.get());
    RefreshDefensePower(profile.get());
    // A current rank below 1 counts as not known, and the profile's stored rank stands in.
    UpdateRankBanner(LadderManager::CurrentRank >= 1 ? LadderManager::CurrentRank : profile->ladderRank);
    RequestRefresh();
    RefreshDefense();
}

Task<> QVArenaProController::RefreshOpponentsAsync() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const std::shared_ptr<IBackendService> backend = GameServices::ActiveBackend();
    const std::string playerId = profile ? profile->playerId : "";
    _fetching = true;
    // -1 means the load has no generation yet, which keeps it from being judged stale if starting
    // it throws.
    _opponentLoadGeneration = -1;
    try {
        const Task<std::vector<std::shared_ptr<LadderEntry>>> load = LadderManager::GetAttackableOpponents();
        // Read once the load is started and before waiting on it, so a change during the wait
        // shows as a difference.
        _opponentLoadGeneration = LadderManager::ArenaStateRefreshGeneration();
        const std::vector<std::shared_ptr<LadderEntry>> opponents = co_await load;
        if (IsAlive() && IsSameArenaAccount(backend, profile, playerId)) {
            if (_opponentLoadGeneration != LadderManager::ArenaStateRefreshGeneration()) {
                // The state moved on while loading, so this list is thrown away and another load
                // is queued.
                _opponentRefreshQueued = true;
            } else {
                RefreshPlayerStats(profile.get());
                if (LadderManager::CurrentRank >= 1) UpdateRankBanner(LadderManager::CurrentRank);
                RefreshDefense();
                RefreshDefensePower(profile.get());
                BuildRows(opponents);
            }
        }
    } catch (const std::exception& fault) {
        Log::Warning("[Arena] Opponent refresh failed: {}", fault.what());
    }
    if (!IsAlive()) co_return;
    // Reached after a failure too, so one failed load doesn't block later ones.
    _fetching = false;
    const bool stale =
        _opponentLoadGeneration >= 0 && _opponentLoadGeneration != LadderManager::ArenaStateRefreshGeneration();
    const bool rerun = _opponentRefreshQueued || stale;
    // Cleared before the rerun, so requests made during the next load are counted afresh.
    _opponentRefreshQueued = false;
    if (rerun && IsActiveAndEnabled() && !_initializing) RefreshOpponentsAsync();
}

void QVArenaProController::HandleArenaStateChanged() {
    if (_initializing || !IsActiveAndEnabled()) return;
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    RefreshPlayerStats(profile.get());
    RefreshDefensePower(profile.get());
    if (_fetching) {
        // Queues a rerun only if the state is newer than the one the running load began with. An
        // event of that same generation adds nothing, which avoids a needless second load.
        if (_opponentLoadGeneration >= 0 && _opponentLoadGeneration != LadderManager::ArenaStateRefreshGeneration())
            _opponentRefreshQueued = true;
    } else {
        RefreshOpponentsAsync();
    }
}

void QVArenaProController::ClaimPendingLadderRewards() { ClaimAndShowRewards(); }

Task<> QVArenaProController::ClaimAndShowRewards() {
    const std::vector<PendingLadderReward> rewards = co_await LadderManager::ClaimPendingRewards();
    // With nothing to claim there is no popup and no extra refresh.
    if (rewards.empty() || !IsAlive()) co_return;
    LadderRewardPopup::Show(rewards);
    RefreshAll();
}

void QVArenaProController::OpenTiers() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const int rank = LadderManager::CurrentRank >= 1 ? LadderManager::CurrentRank : (profile ? profile->ladderRank : 0);
    // The screen's own popup is preferred and opens at the tier of this rank; the shared one is
    // used when none is assigned.
    if (rewardsPopup) {
        rewardsPopup->Open(TierIdForRank(rank), "zirezo");
    } else {
        ArenaTiersPopup::Show(rank);
    }
}

void QVArenaProController::OpenDefenseSetup() {
    // The panel outlives a scene load, and this screen with it.
    ArenaDefensePanel::Show([self = Ref<QVArenaProController>(this)] {
        // The reference tests false once this screen is destroyed, so a late call does nothing.
        if (self) self->RefreshAll();
    });
}

void QVArenaProController::Back() { SceneLoader::LoadScene(SceneLoader::SCENE_GAMEMODES); }

}  // namespace qv
