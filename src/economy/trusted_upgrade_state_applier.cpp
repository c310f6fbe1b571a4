/*
 * Checks that a server answer belongs to the request that was sent, then writes its outcome into
 * the profile. Apply prefers a whole snapshot and otherwise sets the gold, the item counts and the
 * one level that the answer names. The profile's progressionRevision orders the answers, so that
 * an older one does not overwrite newer state. Matching and applying are separate calls: Apply
 * does not see the request, so the caller has to match first.
 */
#include "economy/trusted_upgrade_state_applier.h"

#include "core/heroes/hero_talent_system.h"
#include "core/profile/player_profile.h"
#include "core/records/upgrade_records.h"
#include "economy/optimistic_upgrade_coordinator.h"

namespace qv::TrustedUpgradeStateApplier {
namespace {

// Answers to requests of an earlier schema are not compared by level.
constexpr int kFirstSchemaWithLevels = 4;

// What a request leaves out, the answer need not echo.
bool Echoes(const std::string& asked, const std::string& answered) { return asked.empty() || asked == answered; }
// A negative number means left out. Zero is a real value, such as the first skill, and has to be
// echoed.
bool Echoes(int asked, int answered) { return asked < 0 || asked == answered; }

bool SameRequest(const TrustedUpgradeRequest& request, const TrustedUpgradeResult& result) {
    return request.requestId == result.requestId && request.action == result.action;
}

// Guards what ApplyLevel takes for granted: a talent tree that parses and a gear item that the
// profile owns. The level bounds are inclusive, and a gear level may stay the same but not fall.
// Other actions pass unchecked.
bool IsPlausible(const PlayerProfile& profile, const TrustedUpgradeResult& result) {
    if (result.action == "talent_upgrade") {
        return HeroTalentSystem::TryParseTree(result.talentTree) && result.talentNode >= 0 &&
               result.talentNode < HeroTalentSystem::NodeCountPerTree && result.newLevel >= 0 &&
               result.newLevel <= HeroTalentSystem::MaxRank;
    }
    if (result.action == "gear_upgrade") {
        return result.previousLevel >= 0 && result.previousLevel <= result.newLevel &&
               result.newLevel <= GearUpgradeManager::MAX_GEAR_LEVEL &&
               profile.GetGearByInstanceId(result.gearInstanceId);
    }
    return true;
}

// False for an action whose effect only a whole snapshot can carry.
bool ApplyLevel(PlayerProfile& profile, const TrustedUpgradeResult& result) {
    if (result.action == "skill_upgrade") {
        profile.SetSkillLevel(result.heroId, result.skillIndex, result.newLevel);
    } else if (result.action == "leader_upgrade") {
        profile.SetLeaderAbilityLevel(result.heroId, result.newLevel);
    } else if (result.action == "talent_upgrade") {
        // NOLINTNEXTLINE(bugprone-unchecked-optional-access): IsPlausible has parsed it
        HeroTalentSystem::SetRank(profile, result.heroId, *HeroTalentSystem::TryParseTree(result.talentTree),
                                  result.talentNode, result.newLevel);
    } else if (result.action == "gear_upgrade") {
        // Dereferenced without a test because IsPlausible has already found the item.
        profile.GetGearByInstanceId(result.gearInstanceId)->level = result.newLevel;
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool MatchesResponseEnvelope(const TrustedUpgradeRequest& request, const TrustedUpgradeResult& result) {
    // A refusal is matched by request id and action alone, so it need not name the subject or the
    // levels.
    return result.success ? Matches(request, result) : SameRequest(request, result);
}

bool Matches(const TrustedUpgradeRequest& request, const TrustedUpgradeResult& result) {
    const bool sameSubject =
        SameRequest(request, result) && Echoes(request.heroId, result.heroId) &&
        Echoes(request.skillIndex, result.skillIndex) && Echoes(request.talentTree, result.talentTree) &&
        Echoes(request.talentNode, result.talentNode) && Echoes(request.gearInstanceId, result.gearInstanceId) &&
        Echoes(request.gearSlot, result.gearSlot);
    if (!sameSubject || request.schemaVersion < kFirstSchemaWithLevels) return sameSubject;
    return Echoes(request.targetLevel, result.targetLevel) &&
           (request.requestedLevels < 1 || request.requestedLevels == result.requestedLevels);
}

// True means that the answer is settled, which includes one that was too old to change anything.
bool Apply(PlayerProfile& profile, const TrustedUpgradeResult& result) {
    if (!result.success) return false;
    if (result.trustedProfile && result.trustedProfile->success) {
        // A deferred snapshot leaves the profile untouched and reports false.
        if (OptimisticUpgradeCoordinator::ShouldDeferAuthoritativeSnapshot(profile, *result.trustedProfile))
            return false;
        profile.ApplyTrustedSnapshot(*result.trustedProfile);
        // Keeps the highest revision: with 12 in the profile and 10 in the answer it stays 12.
        profile.progressionRevision = std::max(profile.progressionRevision, result.progressionRevision);
        return true;
    }

    if (result.progressionRevision <= 0) return false;
    // Something newer has been applied already: revision 7 against the profile's 9 changes
    // nothing. An equal revision goes on, and since the balances and levels are absolute, writing
    // them again gives the same state.
    if (result.progressionRevision < profile.progressionRevision) return true;
    // Tested before the first write, so an implausible answer changes nothing.
    if (!IsPlausible(profile, result)) return false;

    // A negative amount means that the answer carries no gold balance, while 0 is a real one.
    if (result.finalGold >= 0) profile.gold = result.finalGold;
    for (const TrustedItemBalance& item : result.itemBalances) {
        if (!item.itemKey.empty()) profile.SetItemCount(item.itemKey, item.balance);
    }
    if (!ApplyLevel(profile, result)) return false;
    // Written last, once the level is in place. The check above ensures that this does not lower
    // it.
    profile.progressionRevision = result.progressionRevision;
    return true;
}

}  // namespace qv::TrustedUpgradeStateApplier
