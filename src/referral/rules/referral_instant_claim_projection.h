// An instant referral claim: one claimable milestone frozen into a projection that can be shown on the profile before
// the server confirms it, and undone exactly if it refuses. The claim outbox drives it; it keeps no state of its own.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/record.h"
#include "core/records/referral_records.h"

namespace qv {

struct HeroData;
struct OwnedHeroData;
struct PlayerProfile;

// Stored inside the claim outbox's journal entry: these names are stored keys.
struct ReferralClaimProjection {
    std::string ownerPlayerId;
    std::string requestId;
    std::string inviteeReference;
    std::string milestoneId;
    std::optional<ReferralMilestoneDefinition> frozenDefinition;
    std::string heroAssetId;
    bool heroWasOwned = false;
    std::string heroInstanceId;
    int heroStarsBefore = 0;
    bool applied = false;

    QV_RECORD(ownerPlayerId, requestId, inviteeReference, milestoneId, frozenDefinition, heroAssetId, heroWasOwned,
              heroInstanceId, heroStarsBefore, applied)
};

class ReferralInstantClaimProjection {
public:
    static constexpr int MaxGoldReward = 50000;
    static constexpr int MaxGemReward = 500;
    static constexpr int MaxItemRows = 4;
    static constexpr int MaxItemReward = 50;

    static bool TryCreate(const PlayerProfile* profile, const std::string& ownerPlayerId, const std::string& requestId,
                          const ReferralInviteeStatus* invitee, const ReferralMilestoneStatus* status,
                          std::optional<ReferralClaimProjection>& projection, std::string& errorCode);
    static bool Apply(PlayerProfile* profile, ReferralClaimProjection* projection);
    // True when every part was taken back exactly.
    static bool RollBack(PlayerProfile* profile, ReferralClaimProjection* projection);
    static std::optional<ReferralClaimResult> BuildImmediateResult(const PlayerProfile* profile,
                                                                   const ReferralClaimProjection* projection);
    static bool ExactEnvelopeMatches(const ReferralClaimProjection* projection, const ReferralClaimResult* result);
    static bool ExactResponseMatches(const ReferralClaimProjection* projection, const ReferralClaimResult* result);
    // Telemetry of a new grant that the server confirmed exactly; the game reports it, the service never calls it.
    static void TrackConfirmed(const PlayerProfile* profile, const ReferralClaimProjection* projection,
                               const ReferralClaimResult* result);
    static std::optional<ReferralMilestoneDefinition> CloneDefinition(const ReferralMilestoneDefinition* source);
    static std::vector<ReferralItemReward> CloneItems(const std::vector<ReferralItemReward>* source);
    static bool ProjectsNewHero(const ReferralClaimProjection* projection);
    static bool ProjectionContractsMatch(const ReferralClaimProjection* left, const ReferralClaimProjection* right);

    static bool IsRequestId(std::string_view requestId);
    static bool IsOpaqueReference(std::string_view reference);
    static std::optional<std::map<std::string, int>> TryBuildItemMultiset(const std::vector<ReferralItemReward>* items);

private:
    static bool RewardIsSafe(const ReferralRewardDefinition* reward, bool finalReward,
                             std::map<std::string, int>& itemTotals);
    static bool ItemMultisetsMatch(const std::vector<ReferralItemReward>& expected,
                                   const std::vector<ReferralItemReward>& actual);
    static const HeroData* ResolveFixedHero(std::string_view heroId);
    static bool TryFindUniqueOwnedHero(PlayerProfile* profile, const HeroData* hero, OwnedHeroData*& owned);
    static OwnedHeroData* FindOwnedHeroByProjection(PlayerProfile* profile, const ReferralClaimProjection* projection,
                                                    const HeroData* hero);
    static bool ProfileMatchesOwner(const PlayerProfile* profile, std::string_view ownerPlayerId);
    static bool BalancesFit(const PlayerProfile& profile, const ReferralRewardDefinition& reward,
                            const std::map<std::string, int>& items, std::string& errorCode);
};

}  // namespace qv
