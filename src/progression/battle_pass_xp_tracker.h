// The player's battle pass as the server or the offline game has it: the season the server runs, whether claims and
// the premium offer may proceed, the experience of a won battle, and the tier claims.
#pragma once

#include <string>

#include "base/date_time.h"
#include "base/event.h"
#include "engine/async/task.h"
#include "progression/rules/battle_pass_season.h"

namespace qv {

struct BattlePassClaimResult;
struct BattlePassStateResult;
struct PlayerProfile;

QV_ENUM(BattlePassAuthorityStatus, Uninitialized, Loading, PendingClaims, Ready, Unavailable, Ended, ConfigMismatch);

namespace BattlePassXpTracker {

constexpr int PremiumPurchaseCutoffHours = 48;

// Why something may not proceed; both empty when it may.
struct Gate {
    bool allowed = false;
    std::string errorCode;
    std::string errorMessage;
    explicit operator bool() const { return allowed; }
};

// The cached authority; written only here.
struct Authority {
    BattlePassAuthorityStatus status = BattlePassAuthorityStatus::Uninitialized;
    std::string seasonId;
    std::string seasonEndUtc;
    int xpMax = 0;
    bool seasonActive = false;
    std::string errorCode;
    std::string errorMessage;
    bool hasWarmSnapshot = false;
    int dailyXpCap = 0;
    int dailyXpUsed = 0;
};
const Authority& Current();
BattlePassAuthorityStatus AuthorityStatus();
bool UsesServer();
bool DailyCapReached();
TimeSpan TimeUntilDailyReset();

// Starts the account's first load of the pass.
void Prewarm();
// `localMockSeason` is the season offline, the active one when null. True when the state is Ready.
Task<bool> RefreshFromServerAsync(const BattlePassData* localMockSeason = nullptr);
void ResetForAccountChange();
// For every victory outside the arena and the raids.
void OnBattleWon();
// Empty until the pass has been loaded.
std::string AuthoritativeSeasonId();
bool CanInteract(const BattlePassData& season);
Gate CheckInteract(const BattlePassData* season);
bool TryGetPremiumPurchaseCutoffUtc(const BattlePassData* season, DateTime& cutoffUtc);
Gate CanPurchasePremium(const BattlePassData* season);
bool ConfigMatches(const BattlePassData* season, const BattlePassStateResult& result);
void ApplyServerState(PlayerProfile& profile, const BattlePassStateResult& result);

// Offline the claim is final at once; online the claim outbox shows it at once and settles it later.
BattlePassClaimResult TryClaimInstant(const BattlePassTier* tier, bool premium, const BattlePassData* season);
Task<bool> TryClaimAsync(const BattlePassTier* tier, bool premium, const BattlePassData* season);
// The claim outbox's projection of a claim on the profile.
bool ClaimLocalInstant(const BattlePassTier& tier, bool premium, PlayerProfile& profile);
bool TryClaimLocal(const BattlePassTier& tier, bool premium, PlayerProfile& profile, bool authoritative);
int ClaimAllAvailable();
bool TierBelongsToSeason(const BattlePassTier* tier, const BattlePassData* season);
// For each instant claim that a later server state shows claimed: owner, season, tier, premium, reward.
Event<std::string, std::string, int, bool, BattlePassReward>& InstantClaimConfirmed();
void ProcessPendingInstantClaimConfirmations();

}  // namespace BattlePassXpTracker
}  // namespace qv
