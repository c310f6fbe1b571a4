// The service root: the backend, the signed-in player's profile and the title configuration, kept across scenes.
// Its larger jobs (start-up, the fresh account, trusted refreshes, guild presence, battle settlement) are components
// beside it, in app/services/.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/enum.h"
#include "engine/scene/singleton.h"

namespace qv {

class IBackendService;
class IServerSession;
struct BattleResult;
struct BattleSubmission;
struct BootResult;
struct PlayerProfile;
struct TitleConfig;

QV_ENUM(BackendType, LocalMock, PlayFab);

class GameServices : public Singleton<GameServices> {
public:
    using ProgressCallback = std::function<void(const std::string& status, float fraction)>;

    // What the battle scene knows about the fight whose result is being settled.
    struct LiveBattleSettlementContext {
        std::string gameplayStageId;
        std::string progressionStageId;
        std::string telemetryStageId;
        std::string battleTicket;
        std::string analyticsOwnerPlayerId;
        float battleStartedRealtime = 0;
        int battleSceneHandle = 0;  // Scenes::Active().id
        int chapterNumber = 0;
        int stageNumber = 0;
        bool bossFight = false;
        bool dungeonChapter = false;
    };

    // Short cuts that also cover the time before there is a service root: null, empty or false then.
    static std::shared_ptr<PlayerProfile> Player();
    static std::shared_ptr<IBackendService> ActiveBackend();
    static std::string SignedInPlayerId();
    static bool IsOffline();  // the device's own backend is the active one
    static bool IsOnline();   // some other backend is
    static std::shared_ptr<IServerSession> Server();
    // Saves the current profile through the backend; false when there is none or it failed.
    static Task<bool> SavePlayer();
    // Raised after the server's copy of the profile was merged in.
    static Event<>& AuthoritativeProfileApplied();

    BackendType backendType = BackendType::LocalMock;

    const std::shared_ptr<IBackendService>& Backend() const { return _backend; }
    const std::shared_ptr<PlayerProfile>& CurrentPlayer() const { return _currentPlayer; }
    const qv::TitleConfig* TitleConfig() const { return _titleConfig.get(); }
    bool IsInitialized() const { return _initialized; }
    // True while a new account's first battle holds back everything that is not needed to play it.
    bool IsAcquisitionCriticalWorkPending() const;
    // Grows at every account change and boot reset. See AccountFence.
    int AccountLifecycleGeneration() const { return _accountLifecycleGeneration; }

    Task<BootResult> InitializeAsync(ProgressCallback progress = {});

    // True when the profile is fresh afterwards.
    Task<bool> RefreshTrustedProfileAsync(bool force = false);
    void RequestTrustedProfileRefreshAfterProgression();
    void PublishAuthoritativeProfileApplied();
    void RequestGuildPresenceHeartbeat();

    // Applies the backend's answer at most once, and hands it back. `started` is the real time when it was sent.
    Task<BattleResult> ObserveLiveBattleSettlementAsync(Task<BattleResult> settlement,
                                                        std::shared_ptr<BattleSubmission> submission, float started,
                                                        LiveBattleSettlementContext context);

    void ResetBootForRetry();
    void ResetSuccessfulBootForRetry();
    void RestartForAccountChange();
    // For what a feature remembers of the old account beyond the resets in app/services/account_resets.cpp.
    static Event<>& AccountChanging();

    // For tests: the start-up uses this backend instead of building one.
    void UseBackend(std::shared_ptr<IBackendService> backend);
    // For tests: takes an account as loaded, without running the start-up.
    void AdoptAccount(std::shared_ptr<IBackendService> backend, std::shared_ptr<PlayerProfile> profile,
                      std::shared_ptr<const qv::TitleConfig> titleConfig);

private:
    friend class AccountLoader;

    void OnCreate() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
    void OnSceneLoaded();
    void OnBackInTouch(const std::string& trigger);
    void SaveUnlessEconomyPending(const char* occasion);
    void EnsureBackendServices();
    void ForgetAccount();
    template <class Job>
    Job& Part() const;

    std::shared_ptr<IBackendService> _backend;
    std::shared_ptr<PlayerProfile> _currentPlayer;
    std::shared_ptr<const qv::TitleConfig> _titleConfig;
    bool _initialized = false;
    bool _backendGiven = false;
    int _accountLifecycleGeneration = 0;
};

// Who was signed in when some asynchronous work began. After every await, work whose fence is no longer current must
// change nothing.
struct AccountFence {
    int generation = -1;
    std::shared_ptr<IBackendService> backend;
    std::shared_ptr<PlayerProfile> profile;
    std::string playerId;
    int64_t serverGeneration = 0;

    static AccountFence Capture();
    // False too when it was captured with no backend or no profile.
    bool IsCurrent() const;
    // The profile is that of the player who was signed in; without a player it is nobody's.
    bool OwnsProfile() const;
};

}  // namespace qv
