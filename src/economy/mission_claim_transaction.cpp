/*
 * Shows a mission or daily bundle reward in the profile at once and later judges the server's
 * answer to the same claim. Project tests the claim with Obstacle, credits it and records what the
 * profile gained; ValidateAsync sends the request and turns the reply into an attempt for the
 * queue. The same Obstacle test decides after a server snapshot whether the claim can be replayed.
 * Each transaction is bound to the account that made it, and sending, journal clean-up and
 * tracking all check that this account is still current.
 */
#include "economy/mission_claim_transaction.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/date_time.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/player_level_manager.h"
#include "economy/upgrade_queue.h"
#include "ui/common/toast.h"

namespace qv::OptimisticUpgradeCoordinator {
namespace {

// These four amounts also appear in DailyBundleRewardFingerprint and must agree with it.
constexpr int BundleGold = 2000;
constexpr int BundleGems = 20;
constexpr int BundleMythril = 1;
constexpr int BundleSteel = 3;
constexpr int AchievementClaimXp = 25;
constexpr float DailyClaimXpFraction = 0.02f;
// Limits only what a reward can raise energy to; energy already above it is left alone.
constexpr int kEnergyRewardCeiling = 2000;
constexpr std::string_view kSigil = "OrrerySigil";

// Counts a reward's sigils under the normalized key, so other spellings of the key that normalize
// alike count too. Other rewards give 0.
int SigilsOf(MissionRewardType type, int amount, const std::string& key) {
    return type == MissionRewardType::Item && amount > 0 && PlayerProfile::NormalizeInventoryItemKey(key) == kSigil
               ? amount
               : 0;
}

void ApplyReward(PlayerProfile& profile, MissionRewardType type, int amount, const std::string& key) {
    if (amount < 1) return;
    switch (type) {
        case MissionRewardType::Gold: profile.gold += amount; break;
        case MissionRewardType::Gem: profile.gems += amount; break;
        case MissionRewardType::Item:
            if (!key.empty()) profile.AddItem(key, amount);
            break;
        case MissionRewardType::Energy: {
            // With 1990 energy a reward of 50 ends at 2000, while 2100 stays 2100 instead of being
            // cut down. Negative energy counts as 0 first.
            const int energy = std::max(0, profile.energy);
            profile.energy = std::max(energy, std::min(kEnergyRewardCeiling, energy + amount));
            break;
        }
    }
}

// Adds up stacks that share a normalized key, so a gain can be measured however the items are
// split. Empty stacks and blank keys are skipped.
std::map<std::string, int, std::less<>> InventoryCounts(const PlayerProfile& profile) {
    std::map<std::string, int, std::less<>> counts;
    for (const ItemStack& stack : profile.inventory) {
        const std::string key = PlayerProfile::NormalizeInventoryItemKey(stack.itemTypeName);
        if (stack.count > 0 && !key.empty()) counts[key] += stack.count;
    }
    return counts;
}

// Two unreadable days don't count as equal: both must parse.
bool SameDay(std::string_view first, std::string_view second) {
    const auto a = MissionClaimTransaction::TryNormalizeMissionDay(first);
    const auto b = MissionClaimTransaction::TryNormalizeMissionDay(second);
    return a && b && *a == *b;
}

// The profile in a reply is used only if it loaded and belongs to the same day the reply itself
// states.
bool CanonicalStateMatches(const MissionClaimResult& result) {
    return result.trustedProfile && result.trustedProfile->success &&
           SameDay(result.currentUtcDate, result.trustedProfile->lastDailyResetUtc);
}

bool AllDailiesClaimed(const PlayerProfile& profile) {
    const std::vector<const MissionData*> dailies = MissionDatabase::GetByType(MissionType::Daily);
    // An empty list answers false, so a bundle can't be claimed merely because no dailies are
    // loaded.
    if (dailies.empty()) return false;
    for (const MissionData* mission : dailies) {
        if (mission && !profile.IsMissionClaimed(mission->missionId)) return false;
    }
    return true;
}

}  // namespace

// Copies the goal and rewards out of the mission, so the transaction doesn't depend on that object
// later. Negative amounts become 0 and the goal is at least 1.
MissionClaimTransaction::MissionClaimTransaction(std::shared_ptr<PlayerProfile> profile, const MissionData& mission,
                                                 std::string requestId, std::string claimDay, bool notifyProjection)
    : UpgradeTransaction(std::move(profile), 1),
      _missionId(mission.missionId),
      _missionType(mission.type),
      _requiredAchievementMissionId(mission.requiredAchievementMissionId),
      _goalAmount(std::max(1, mission.goalAmount)),
      _rewardType(mission.rewardType),
      _rewardAmount(std::max(0, mission.rewardAmount)),
      _rewardItemKey(mission.rewardItemKey),
      _hasBonusReward(mission.HasBonusReward()),
      _claimDay(std::move(claimDay)),
      _notifyProjection(notifyProjection) {
    if (_hasBonusReward) {
        _bonusRewardType = mission.bonusRewardType;
        _bonusRewardAmount = std::max(0, mission.bonusRewardAmount);
        _bonusRewardItemKey = mission.bonusRewardItemKey;
    }
    // Kept for TrackConfirmed, which compares it with the number the server grants.
    _projectedOrrerySigils = SigilsOf(_rewardType, _rewardAmount, _rewardItemKey) +
                             SigilsOf(_bonusRewardType, _bonusRewardAmount, _bonusRewardItemKey);
    // Built once, so that each send repeats the same request id.
    _missionRequest = {.requestId = std::move(requestId), .missionId = _missionId, .claimDay = _claimDay};
    CaptureOwner();
}

MissionClaimTransaction::MissionClaimTransaction(std::shared_ptr<PlayerProfile> profile, std::string requestId,
                                                 std::string claimDay, bool notifyProjection)
    : UpgradeTransaction(std::move(profile), 1),
      _bundle(true),
      _claimDay(std::move(claimDay)),
      _notifyProjection(notifyProjection) {
    _bundleRequest = {.requestId = std::move(requestId), .claimDay = _claimDay};
    CaptureOwner();
}

// Notes who owns the claim at creation. Later checks compare these with the live session, so they
// must not be refreshed.
void MissionClaimTransaction::CaptureOwner() {
    _ownerServices = GameServices::Instance();
    _ownerBackend = _ownerServices ? _ownerServices->Backend() : nullptr;
    _ownerPlayerId = Profile() ? Profile()->playerId : std::string();
    _ownerAccountGeneration = AccountGenerationOf(_ownerBackend.get());
}

std::string MissionClaimTransaction::RequestId() const {
    return _bundle ? _bundleRequest.requestId : _missionRequest.requestId;
}

// Brings a day into one form so that days can be compared as strings; no value means it couldn't
// be parsed.
std::optional<std::string> MissionClaimTransaction::TryNormalizeMissionDay(std::string_view value) {
    const std::optional<DateTime> day = DateTime::ParseDayKey(value);
    if (!day) return std::nullopt;
    return day->DayKey();
}

// The claimed flag counts only while the profile's own mission day is the one asked about. Without
// the flag, the last claim time can still prove the claim.
bool MissionClaimTransaction::IsBundleClaimedForDay(const PlayerProfile* profile, const std::string& claimDay) {
    if (!profile || claimDay.empty() || ResolveMissionServerDay(profile) != claimDay) return false;
    if (profile->dailyBundleClaimed) return true;
    const std::optional<DateTime> claimed = DateTime::Parse(profile->dailyBundleLastClaimUtc);
    return claimed && claimed->DayKey() == claimDay;
}

// Gives the reason the claim can't be made on the present profile, or an empty string if it can.
// It changes nothing, so it serves both the first projection and the replay test.
std::string MissionClaimTransaction::Obstacle() const {
    const PlayerProfile& profile = *Profile();
    // Tested first, as the claimed flags and progress checked below belong to the profile's
    // current day.
    if (IsDayBound() && ResolveMissionServerDay(&profile) != _claimDay) return "Daily mission claim day expired";
    if (_bundle) {
        if (MissionDatabase::GetByType(MissionType::Daily).empty()) return "Daily missions are unavailable";
        if (!AllDailiesClaimed(profile)) return "Claim every daily mission first";
        if (IsBundleClaimedForDay(&profile, _claimDay)) return "Daily mission rewards already claimed";
        return {};
    }
    if (profile.IsMissionClaimed(_missionId)) return "Mission reward already claimed";
    if (!_requiredAchievementMissionId.empty() && !profile.IsMissionClaimed(_requiredAchievementMissionId))
        return "Previous Achievement tier is not claimed";
    if (profile.GetMissionProgress(_missionId) < _goalAmount) return "Mission is not complete";
    return {};
}

// Credits the claim and measures the gain by comparing the profile before and after. Limits are
// thereby counted as they took effect: a 50 energy reward at 1990 is recorded as 10. A refusal
// leaves the profile untouched.
bool MissionClaimTransaction::Project(bool notify) {
    ErrorMessage.clear();
    // A transaction may be projected again after a snapshot, so the credits of an earlier run are
    // cleared first.
    _goldCredit = 0;
    _energyCredit = 0;
    _itemCredits.clear();
    if (std::string obstacle = Obstacle(); !obstacle.empty()) return Refuse(std::move(obstacle));

    PlayerProfile& profile = *Profile();
    const int64_t goldBefore = profile.gold;
    const int energyBefore = profile.energy;
    const auto itemsBefore = InventoryCounts(profile);
    Credit();
    // Added before the gains are measured, so whatever the XP brings into the profile is counted
    // as well. Bundles give no XP.
    if (!_bundle) {
        const int64_t xp = _missionType == MissionType::Achievement
                               ? AchievementClaimXp
                               : PlayerLevelManager::GetCurrentLevelXpFraction(DailyClaimXpFraction);
        if (xp > 0) PlayerLevelManager::AddProjectedXp(xp, notify);
    }

    _goldCredit = std::max<int64_t>(0, profile.gold - goldBefore);
    _energyCredit = std::max(0, profile.energy - energyBefore);
    for (const auto& [key, count] : InventoryCounts(profile)) {
        const auto before = itemsBefore.find(key);
        // Only rises are recorded: 2 held before and 5 after gives 3.
        const int rise = count - (before == itemsBefore.end() ? 0 : before->second);
        if (rise > 0) _itemCredits[key] = rise;
    }
    if (notify && _energyCredit > 0) EnergyManager::NotifyAuthoritativeChanged();
    return true;
}

void MissionClaimTransaction::Credit() {
    PlayerProfile& profile = *Profile();
    if (_bundle) {
        profile.gold += BundleGold;
        profile.gems += BundleGems;
        profile.AddItem("UpgradeMythrilShard", BundleMythril);
        profile.AddItem("UpgradeSteelIngot", BundleSteel);
        profile.dailyBundleClaimed = true;
        // Midnight of the claim day, not the present moment, so IsBundleClaimedForDay reads the
        // same day back from it.
        profile.dailyBundleLastClaimUtc = _claimDay + "T00:00:00.000Z";
        return;
    }
    ApplyReward(profile, _rewardType, _rewardAmount, _rewardItemKey);
    if (_hasBonusReward) ApplyReward(profile, _bonusRewardType, _bonusRewardAmount, _bonusRewardItemKey);
    // Runs after the items are added, because it works from the profile's new balance.
    if (_projectedOrrerySigils > 0) MissionTracker::SyncOrrerySigilBalance(profile);
    profile.MarkMissionClaimed(_missionId);
}

// Tells whether the profile shows this claim as made. Once the mission day has moved on, a
// day-bound claim no longer counts as visible.
bool MissionClaimTransaction::IsProjectionVisible() const {
    const PlayerProfile& profile = *Profile();
    if (IsDayBound() && ResolveMissionServerDay(&profile) != _claimDay) return false;
    return _bundle ? IsBundleClaimedForDay(&profile, _claimDay) : profile.IsMissionClaimed(_missionId);
}

// With no dailies loaded, Obstacle would refuse any bundle and that would be mistaken for a final
// outcome, so the caller waits instead.
bool MissionClaimTransaction::CanEvaluateCanonicalOutcome() const {
    return !_bundle || !MissionDatabase::GetByType(MissionType::Daily).empty();
}

bool MissionClaimTransaction::CanReplayFromCanonicalProfile() const { return Obstacle().empty(); }

bool MissionClaimTransaction::IsAccountContextCurrent() const { return IsCurrentClaimFeedbackContext(); }

// Compares the owner noted at creation with the live services, backend, profile object and player
// id. Where the backend gives an account generation, sign-in and generation must hold too, which
// catches a new session of the same player.
bool MissionClaimTransaction::IsCurrentClaimFeedbackContext() const {
    if (!_ownerServices || _ownerServices != GameServices::Instance() || _ownerServices->Backend() != _ownerBackend ||
        _ownerServices->CurrentPlayer() != Profile() || Profile()->playerId != _ownerPlayerId) {
        return false;
    }
    if (AccountGenerationOf(_ownerBackend.get()) < 0) return true;
    return _ownerBackend->IsAuthenticated() && AccountGenerationOf(_ownerBackend.get()) == _ownerAccountGeneration &&
           _ownerBackend->PlayerId() == _ownerPlayerId;
}

// Granted or not, the server's decision ends the claim, so both leave the journal. After an
// account change the entry stays for its owner to resume.
void MissionClaimTransaction::OnCanonicalReconciled(bool, const std::string&) {
    if (IsAccountContextCurrent()) ResolveMissionIntent(Profile().get(), RequestId());
}

void MissionClaimTransaction::OnRebaseRejected() {
    if (IsAccountContextCurrent()) ResolveMissionIntent(Profile().get(), RequestId());
}

ValidationAttempt MissionClaimTransaction::AccountChangedAttempt() { return {.errorCode = "account_changed"}; }

// Sends the claim and judges the reply. The account is checked on both sides of the wait, and a
// reply that arrives after a switch is reported as an account change whatever it says.
Task<ValidationAttempt> MissionClaimTransaction::ValidateAsync(std::shared_ptr<IBackendService> backend) {
    if (backend != _ownerBackend || !IsAccountContextCurrent()) co_return AccountChangedAttempt();
    // Set before the wait, since from then on the server may have acted even if no reply arrives.
    HasBeenSent = true;
    MissionClaimResult result;
    if (_bundle) {
        result = co_await backend->ClaimDailyMissionBundle(_bundleRequest);
    } else {
        result = co_await backend->ClaimMissionReward(_missionRequest);
    }
    _serverResult = result;
    if (!IsAccountContextCurrent()) co_return AccountChangedAttempt();
    co_return Judge(result);
}

// Makes sure the reply answers this very request before its content is read.
bool MissionClaimTransaction::ResponseEnvelopeMatches(const MissionClaimResult& result) const {
    if (result.requestId != RequestId()) return false;
    return _bundle ? result.bundleClaim : !result.bundleClaim && result.missionId == _missionId;
}

// Success alone isn't enough: the reply must carry a matching profile, the right day and the
// claimed mark itself. A mission absent from the returned list counts as unconfirmed.
bool MissionClaimTransaction::MatchesResult(const MissionClaimResult& result) const {
    if (!ResponseEnvelopeMatches(result) || !result.success || !CanonicalStateMatches(result)) return false;
    if (IsDayBound() && result.currentUtcDate != _claimDay) return false;
    if (_bundle) return result.bundleClaimed;
    if (!result.missions) return false;
    for (const MissionProgress& mission : *result.missions) {
        if (mission.missionId == _missionId) return mission.claimed;
    }
    return false;
}

ValidationAttempt MissionClaimTransaction::Judge(const MissionClaimResult& result) const {
    // An empty record is no answer at all.
    if (result.requestId.empty() && !result.success && result.errorCode.empty()) return {};
    if (!ResponseEnvelopeMatches(result)) return {.errorCode = "response_mismatch"};

    const bool canonical = CanonicalStateMatches(result);
    const bool confirmed = MatchesResult(result);
    // Year-first day keys sort as text in date order, so a positive result means the server's day
    // is later than the claim's.
    const int dayOrder = result.currentUtcDate.compare(_claimDay);
    const bool advanced = IsDayBound() && canonical && dayOrder > 0;
    // A profile from before the claim day is withheld, while one from the same or a later day may
    // be applied. Achievements have no day to compare.
    const bool usable = canonical && (!IsDayBound() || dayOrder >= 0);
    ValidationAttempt attempt{.confirmedIntent = confirmed, .errorCode = result.errorCode};
    // A final refusal, a confirmed claim, or a success dated after the claim day must each be
    // checked against the server's profile.
    attempt.needsCanonicalReconcile =
        IsTerminalBusinessError(result.errorCode) || (result.success && (advanced || confirmed));
    attempt.progressionRevision = result.trustedProfile ? result.trustedProfile->progressionRevision : 0;
    if (usable) attempt.canonicalSnapshot = result.trustedProfile;
    return attempt;
}

std::vector<std::string> MissionClaimTransaction::ReservedItemKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, amount] : _itemCredits) keys.push_back(key);
    return keys;
}

// Reservations are amounts held back, so a projected gain appears as a negative one: 3 items
// credited gives -3. The credits are stored under normalized keys, and the key passed in must be
// in that form.
int MissionClaimTransaction::GetReservedItem(std::string_view itemKey) const {
    const auto found = _itemCredits.find(itemKey);
    return found == _itemCredits.end() ? 0 : -std::max(0, found->second);
}

// Sums the sigils in the server's own reward list. It needs a stored reply, which TrackConfirmed
// checks beforehand.
int MissionClaimTransaction::ConfirmedSigils() const {
    int sigils = 0;
    for (const ServerLootDrop& drop : _serverResult->rewards) {
        if (drop.amount >= 1 && !drop.isGold && !drop.isGems && !drop.isEnergy &&
            PlayerProfile::NormalizeInventoryItemKey(drop.key) == kSigil) {
            sigils += drop.amount;
        }
    }
    return sigils;
}

void MissionClaimTransaction::TrackConfirmed() {
    // A reply marked as already processed is skipped so that a repeated request isn't counted
    // twice.
    if (!IsAccountContextCurrent() || !_serverResult || _serverResult->alreadyProcessed) return;
    const MissionClaimResult& result = *_serverResult;
    MissionTracker::TrackServerRewards(result, _bundle ? "daily_mission_bundle" : "mission",
                                       _bundle ? "daily_bundle" : _missionId, _ownerPlayerId);
    const int confirmed = ConfirmedSigils();
    // Only the surplus over the projection is announced: 1 projected and 3 confirmed gives a toast
    // for 2, and fewer than projected gives none.
    const int extra = std::max(0, confirmed - _projectedOrrerySigils);
    if (confirmed > 0) MissionTracker::SyncOrrerySigilBalance(*Profile());
    if (extra > 0 && result.trustedProfile && result.trustedProfile->success && IsAccountContextCurrent())
        Toast::Show("+" + std::to_string(extra) + " Orrery Sigil - 1 free Hero Shards spin", 2.8f);

    // The level-up event is sent only when the server reports at least one level gained.
    if (!result.levelReward || result.levelReward->levelsGained <= 0) return;
    const ServerLevelRewardSummary& level = *result.levelReward;
    // Without both a key and an amount, reward_items is sent empty.
    const bool item = !level.itemKey.empty() && level.itemAmount >= 1;
    AnalyticsTracker::Track("player_level_up_batch",
                            {{"previous_level", level.previousLevel},
                             {"new_level", level.newLevel},
                             {"levels_gained", level.levelsGained},
                             {"server_authoritative", true},
                             {"reward_gems", std::max(0, level.gems)},
                             {"reward_gold", std::max(0, level.gold)},
                             {"reward_energy", std::max(0, level.maxEnergyIncrease)},
                             {"reward_full_refill", level.fullRefill},
                             {"reward_items", item ? level.itemKey + ":" + std::to_string(level.itemAmount) : ""},
                             {"reward_item_key", level.itemKey},
                             {"reward_item_amount", std::max(0, level.itemAmount)},
                             {"xp_curve_version", std::max(1, level.xpCurveVersion)},
                             {"xp_source", level.xpSource},
                             {"first_level_60", level.firstLevel60},
                             {"first_level_120", level.firstLevel120},
                             {"account_age_days", std::max(0, level.accountAgeDays)},
                             {"account_age_basis", level.accountAgeBasis}});
}

}  // namespace qv::OptimisticUpgradeCoordinator
