// The upgrade queue of the online game: an upgrade shows on the profile at once and is confirmed by the server in
// order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/event.h"
#include "core/enums.h"
#include "economy/gear_upgrade_manager.h"
#include "economy/rules/tome_upgrade.h"
#include "engine/async/task.h"

namespace qv {
struct MissionData;
}

namespace qv::OptimisticUpgradeCoordinator {

// Each refuses a profile that is not the current player's.
GearUpgradeResult QueueGearUpgrade(PlayerProfile& profile, const OwnedGearData& gear, int targetLevel);
UpgradeResult QueueSkillUpgrade(PlayerProfile& profile, std::string_view heroId, int skillIndex,
                                ItemCategory requestedTome, int targetLevel);
UpgradeResult QueueLeaderUpgrade(PlayerProfile& profile, std::string_view heroId, Rarity fallbackRarity,
                                 int targetLevel);
// `action` is "level_up", "level_max" or "star_up".
HeroProgressionResult QueueHeroProgression(PlayerProfile& profile, std::string_view heroId, std::string_view heroName,
                                           std::string_view action);
// Journalled before it is projected, so that it survives a restart. False when it was refused; the profile is then
// unchanged.
bool QueueMissionClaim(PlayerProfile& profile, const MissionData* mission, const std::string& requestId);
bool QueueDailyMissionBundle(PlayerProfile& profile, const std::string& requestId);
// Takes the journalled claim out once it is settled.
void ResolveMissionIntent(const PlayerProfile* profile, const std::string& requestId);

// The gold that takes a hero from this level to the next.
int GetHeroLevelGoldCost(int currentLevel);
// The tome that the hero's skills take, or the fallback for a hero that no table knows.
ItemCategory ResolveCanonicalTome(std::string_view heroId, ItemCategory fallback);
// The profile's day of daily missions, "yyyy-MM-dd"; empty when it has none.
std::string ResolveMissionServerDay(const PlayerProfile* profile);
bool IsTerminalBusinessError(std::string_view errorCode);
// Tells the player that an upgrade was not kept: what it was, and why.
void TellUpgradeUndone(const std::string& subject, const std::string& reason);

bool HasPending();
bool IsRecoveryPaused();
// Some queued transaction of this profile has credited energy that the server has not confirmed.
bool HasPendingEnergyCredit(const PlayerProfile* profile);
// Requests that the queue itself sends need not wait for its settlement.
bool OwnsRequestId(std::string_view requestId);
// Read it before fetching a snapshot, and drop the snapshot when it has changed meanwhile.
int64_t ProfileMutationVersion();
// True when the queue is empty, at the latest after the timeout.
Task<bool> WaitForSettlementAsync(int timeoutMs = 15'000, std::string operation = "economy");
// Before a fight that the service freezes as it starts: the queue's settlement, waited for as long as the queue's
// spaced sends take, so that the service freezes the heroes that the game shows and fights with. False at once for a
// paused queue, which no wait settles.
Task<bool> WaitForSettlementBeforeFightAsync(std::string operation);

// Whether the snapshot would overwrite work that the server has not confirmed yet.
bool ShouldDeferAuthoritativeSnapshot(const PlayerProfile& profile, const TrustedProfileSnapshot& snapshot);
// Applies it regardless, and answers the ids of the heroes that this added.
std::vector<std::string> ApplyCanonicalSnapshot(PlayerProfile& profile, const TrustedProfileSnapshot& snapshot);
void NotifyAuthoritativeProfileApplied();

// Driven by the service root
void BeginProfile(std::shared_ptr<PlayerProfile> profile);
void ResumeDurableMissionClaimsAfterAuthoritativeBoot(std::shared_ptr<PlayerProfile> profile);
// Gear, skill and leader upgrades that the server had not confirmed when the game last stopped.
void ResumeDurableUpgradesAfterAuthoritativeBoot(std::shared_ptr<PlayerProfile> profile);
void ResetForAccountChange();
void ResumePendingAfterConnectivity();
Task<bool> QuiesceForAuthoritativeRecoveryAsync(int timeoutMs = 5000);
Task<bool> ReconcileAfterAuthoritativeServerIdleAsync();

// The profile changed in a way that screens must redraw.
Event<>& ProfileChanged();
Event<>& QueueSettled();

}  // namespace qv::OptimisticUpgradeCoordinator
