// The guild raid's lobby: the boss and its shared pool, the raid's state, the difficulty, and the actions that start,
// attack and claim it. Built in code under the scene's canvas.
#pragma once

#include <memory>
#include <optional>

#include "engine/async/task.h"
#include "engine/ui/ui.h"
#include "raid/rules/raid_records.h"

namespace qv {

class GameServices;
class IBackendService;
class IRaidBackend;
struct PlayerProfile;

class RaidLobbyController : public Component {
public:
    QV_RECORD()

    // The result of the last attempt, shown once by the next lobby.
    static void RememberResult(const RaidAttemptOutcome& outcome);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // The account that a status was read for. An answer is shown, and kept, only while all of it still holds.
    struct RaidStatusAccountScope {
        const GameServices* services = nullptr;
        std::shared_ptr<IBackendService> backend;
        std::shared_ptr<PlayerProfile> profile;
        std::shared_ptr<IRaidBackend> raidBackend;
        std::string playerId;
        int64_t accountGeneration = 0;  // the server client's, 0 offline
    };

    void Build();
    void BuildParallaxBackdrop(Widget root);
    void BuildHeader(Widget root);
    void BuildHpBlock(Widget root);
    void BuildActions(Widget column);
    Widget AddButton(Widget column, const char* name, const char* label, const char* sprite, Action handler);
    Widget AddInfoButton(Widget row, const char* name, const char* label, const SpriteSource& icon, Color iconTint,
                         Action handler);
    static void PolishButton(Widget button);
    Task<> Refresh();
    void TrackStatusBlocks(const RaidStatusView& status);
    static void TrackCadenceBlock(const RaidStatusView& status);
    // Reads the status again while the screen stays, so that its windows open and close on their own.
    Routine KeepFresh();
    void ScheduleRefreshRetry();
    Routine RetryRefreshAfter(int milliseconds);
    void Paint();
    void PaintDifficulty();
    void UpdateRaidStateText();
    // The RAID TIER selector: the leader's choice of an idle raid, a running raid's own tier.
    void BuildDifficultySelector(Widget column);
    void SynchronizeDifficultySelection(const RaidStatusView& status, const RaidStatusAccountScope& scope);
    void RepaintDifficultySelector(const RaidStatusView* status);
    void ClearActionFlags();

    void OnStart();
    Task<> StartRaid(RaidDifficulty tier, bool confirmed, int generation);
    void OnAttack();
    Task<> LaunchAttack(int generation);
    void OnClaim();
    Task<> Claim(int generation);
    void OnBack();
    void ShowResultPopupIfAny();
    void ShowResult(const RaidAttemptOutcome& outcome);
    void SelectDifficulty(RaidDifficulty difficulty);

    // One status read for everyone who asks for the same account while it runs: the lobby's refresh and its popups.
    Task<std::shared_ptr<RaidStatusView>> GetRaidInfoStatusSingleFlight(const RaidStatusAccountScope& scope);
    bool LastStatusBelongsToCurrentAccount() const;
    // The signed-in account and the raid backend to act for; none while one of them is missing.
    static std::optional<RaidStatusAccountScope> CaptureRaidStatusAccountScope();
    // Still the signed-in account, read through the same service root, backends and profile.
    static bool RaidStatusAccountScopeIsCurrent(const std::optional<RaidStatusAccountScope>& scope);
    static bool RaidStatusScopesMatch(const std::optional<RaidStatusAccountScope>& a,
                                      const std::optional<RaidStatusAccountScope>& b);

    // GUILD DAMAGE and REWARD TIERS.
    void ShowLeaderboardModal();
    void ShowTiersModal();
    void OpenRaidInfoPopup(bool tiers);
    Widget BuildRaidInfoFrame(bool tiers, int generation);
    void CloseRaidInfoPopup(int generation);
    bool RaidInfoPopupIsCurrent(int generation, bool tiers) const;
    Task<> RefreshRaidInfoPopupAsync(int generation, bool tiers);
    void FillRaidInfoPopup(const RaidStatusView* status);
    void PopulateDamagePopup(const RaidStatusView* status);
    void PopulateTiersPopup(const RaidStatusView* status, int64_t damage);
    void ClearRaidInfoContent();
    void AddRaidInfoPlaceholder(const std::string& message);
    void SetRaidInfoRefreshStatus(const std::string& message);
    void AddDamageRow(int rank, const std::string& name, int64_t damage, bool mine);
    void AddRewardTierRow(int index, const RaidRewardTier& tier, bool reached);
    static SpriteSource HeroShardIcon(const std::string& heroId);

    // RETRY SAVE, for an attempt result that the server set aside for review.
    void OnRetrySavedAttempt();
    Task<> RetryQuarantinedAttemptAsync(Widget popup);
    void UpdateQuarantineRetryAction();

    const RaidBossDefinition* _boss = nullptr;
    std::optional<RaidStatusView> _lastStatus;
    RaidDifficulty _selectedDifficulty = RaidDifficulty::Normal;
    int _lifecycleGeneration = 0;
    bool _startingRaid = false;
    bool _launchingAttack = false;
    bool _claimingRaidRewards = false;
    bool _retryingQuarantinedAttempt = false;
    std::optional<RaidStatusAccountScope> _lastStatusScope;  // set and forgotten with the status
    std::string _lastTrackedStartBlockKey;
    bool _refreshRetryScheduled = false;
    int _refreshRetryDelayMs = 5000;
    std::optional<Task<std::shared_ptr<RaidStatusView>>> _raidInfoStatusRefreshTask;
    std::optional<RaidStatusAccountScope> _raidInfoStatusRefreshScope;

    Widget _raidInfoBackdrop, _raidInfoPanel, _raidInfoContent, _raidInfoRefreshText;
    bool _raidInfoPopupShowsTiers = false;
    int _raidInfoPopupGeneration = 0;

    Widget _root, _bossNameText, _stateText, _stateIcon, _hpText, _hpFill, _yourDamageText;
    Widget _difficultyPanel, _normalDifficultyMarker, _hardDifficultyMarker, _difficultyHintText;
    std::optional<RaidStatusAccountScope> _difficultySelectionScope;
    Widget _startBtn, _attackBtn, _claimBtn, _retryBtn, _backBtn, _normalBtn, _hardBtn, _damageBtn, _tiersBtn;
};

}  // namespace qv
