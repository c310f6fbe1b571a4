// The claim of a daily mission, an achievement tier or the daily mission bundle: its reward shows at once and the
// server's canonical profile settles it. Nothing here ever takes a projected reward back; a canonical snapshot does.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/records/mission_records.h"
#include "economy/upgrade_transaction.h"
#include "progression/mission_database.h"

namespace qv {

class GameServices;

namespace OptimisticUpgradeCoordinator {

class MissionClaimTransaction final : public UpgradeTransaction {
public:
    MissionClaimTransaction(std::shared_ptr<PlayerProfile> profile, const MissionData& mission, std::string requestId,
                            std::string claimDay, bool notifyProjection);
    // The daily bundle.
    MissionClaimTransaction(std::shared_ptr<PlayerProfile> profile, std::string requestId, std::string claimDay,
                            bool notifyProjection);

    UpgradeKind Kind() const override { return UpgradeKind::Mission; }
    std::string RequestId() const override;
    bool TryApplyProjection() override { return Project(_notifyProjection); }
    bool TryRebaseProjection() override { return Project(false); }
    bool IsProjectionVisible() const override;
    void TrackConfirmed() override;
    bool IsAccountContextCurrent() const override;
    void OnCanonicalReconciled(bool confirmedIntent, const std::string& errorCode) override;
    void OnRebaseRejected() override;
    Task<ValidationAttempt> ValidateAsync(std::shared_ptr<IBackendService> backend) override;

    int64_t GoldReserved() const override { return -_goldCredit; }
    int EnergyCredit() const override { return _energyCredit; }
    std::vector<std::string> ReservedItemKeys() const override;
    int GetReservedItem(std::string_view itemKey) const override;

    bool IsDayBound() const { return _bundle || _missionType == MissionType::Daily; }
    bool CanEvaluateCanonicalOutcome() const;
    bool IsClaimConfirmedByCanonicalProfile() const { return IsProjectionVisible(); }
    bool CanReplayFromCanonicalProfile() const;

    static bool IsBundleClaimedForDay(const PlayerProfile* profile, const std::string& claimDay);
    static std::optional<std::string> TryNormalizeMissionDay(std::string_view value);
    static bool HasUsableMissionDay(std::string_view value) { return TryNormalizeMissionDay(value).has_value(); }
    static ValidationAttempt AccountChangedAttempt();

private:
    void CaptureOwner();
    // Still the service root, backend, profile and account generation that the claim was made under.
    bool IsCurrentClaimFeedbackContext() const;
    bool Project(bool notify);
    // Empty when the claim may be made on the profile as it stands.
    std::string Obstacle() const;
    void Credit();
    bool ResponseEnvelopeMatches(const MissionClaimResult& result) const;
    bool MatchesResult(const MissionClaimResult& result) const;
    ValidationAttempt Judge(const MissionClaimResult& result) const;
    int ConfirmedSigils() const;

    bool _bundle = false;
    std::string _missionId;
    MissionType _missionType = MissionType::Daily;
    std::string _requiredAchievementMissionId;
    int _goalAmount = 1;
    MissionRewardType _rewardType = MissionRewardType::Gold;
    int _rewardAmount = 0;
    std::string _rewardItemKey;
    bool _hasBonusReward = false;
    MissionRewardType _bonusRewardType = MissionRewardType::Gold;
    int _bonusRewardAmount = 0;
    std::string _bonusRewardItemKey;
    int _projectedOrrerySigils = 0;
    std::string _claimDay;
    MissionClaimRequest _missionRequest;
    MissionBundleClaimRequest _bundleRequest;
    GameServices* _ownerServices = nullptr;
    std::shared_ptr<IBackendService> _ownerBackend;
    std::string _ownerPlayerId;
    int64_t _ownerAccountGeneration = -1;
    bool _notifyProjection = false;
    std::map<std::string, int, std::less<>> _itemCredits;
    std::optional<MissionClaimResult> _serverResult;
    int64_t _goldCredit = 0;
    int _energyCredit = 0;
};

}  // namespace OptimisticUpgradeCoordinator
}  // namespace qv
