/*
 * Buys one rank of a hero's talent with tokens, working on a copy of the profile that replaces the
 * call's own only once the tokens are spent. `AnswerTalentUpgrade` first brings the copy to the
 * service's clock, resolves the tree and the hero, and lets `Obstacle` name the reason for a
 * refusal. A refusal simply drops the copy. After a purchase the revision is raised on the copy,
 * the copy is moved into the call, and the answer is filled from there.
 */
#include "service/functions/talent_upgrade.h"

#include "core/definitions/hero_database.h"
#include "core/heroes/faction_feature_gate.h"
#include "core/heroes/hero_talent_system.h"
#include "core/profile/player_profile.h"
#include "core/records/upgrade_records.h"
#include "service/functions/server_clock_state.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::service {
namespace {

using Talents = HeroTalentSystem;

// A code for the client's program to act on, and a text that explains it; `Refuse` puts both into
// the answer.
struct Refusal {
    std::string code;
    std::string message;
};

// Starts from `AnswerTo(request)`, as the granted answer does, so both kinds of answer are built
// on the same base and differ in what is filled in afterwards.
FunctionAnswer Refuse(const TrustedUpgradeRequest& request, Refusal refusal) {
    TrustedUpgradeResult result = AnswerTo(request);
    result.errorCode = std::move(refusal.code);
    result.errorMessage = std::move(refusal.message);
    return FunctionAnswer::Result(ToJson(result));
}

// The device's own refusal, under the code that the client's journal knows for it. A target that the rank has
// reached already is the answer to a request that was granted before and is asked again under a new id.
std::optional<Refusal> Obstacle(const PlayerProfile& profile, const HeroData& hero, HeroTalentTree tree,
                                const TrustedUpgradeRequest& request) {
    // Taken first because its reason serves as the message of several refusals below. The code is
    // chosen by the checks that follow, whose order decides which one is reported when more than
    // one applies.
    const Talents::Verdict verdict = Talents::CanUpgrade(profile, hero, tree, request.talentNode);
    const int rank = Talents::GetRank(profile, hero.name, tree, request.talentNode);
    if (!Talents::GetDefinition(tree, request.talentNode)) return Refusal{"invalid_talent", "Talent is unavailable."};
    if (!FactionFeatureGate::IsAvailableFor(profile) || Talents::TokenKeyForHero(hero, request.talentNode).empty())
        return Refusal{"talent_faction_unavailable", verdict.reason};
    // A target below 1 counts as none named and passes both target checks. At rank 3, a target of
    // 3 is reached already, 4 goes on to the remaining checks, and 5 is refused below as more than
    // one step.
    if (request.targetLevel >= 1 && rank >= request.targetLevel)
        return Refusal{"target_reached", "This talent already has that rank"};
    if (rank >= Talents::MaxRank) return Refusal{"max_rank", verdict.reason};
    if (request.targetLevel > rank + 1) return Refusal{"invalid_request", "A talent rises one rank at a time"};
    if (!Talents::DependencyMet(profile, hero.name, tree, request.talentNode))
        return Refusal{"talent_dependency_locked", verdict.reason};
    // Whatever still fails after the checks above is reported as a lack of tokens, so a new rule
    // in `CanUpgrade` needs its own check before this line to get its own code.
    if (!verdict) return Refusal{"not_enough_faction_tokens", verdict.reason};
    return std::nullopt;
}

}  // namespace

FunctionAnswer AnswerTalentUpgrade(FunctionCall& call, const TrustedUpgradeRequest& request) {
    // Judged on the profile brought to the service's clock, which a refusal leaves as it was.
    PlayerProfile profile = call.profile;
    CatchUpOnServerClock(profile, call.now);
    const std::optional<HeroTalentTree> tree = Talents::TryParseTree(request.talentTree);
    if (!tree || request.requestedLevels != 1) return Refuse(request, {"invalid_talent", "Talent is unavailable."});
    // Ownership is checked before the definition is fetched; a hero that is owned but has no
    // definition gets the same refusal as one that is not owned.
    const HeroData* hero = profile.FindOwnedHero(request.heroId) ? HeroDatabase::GetById(request.heroId) : nullptr;
    if (!hero) return Refuse(request, {"hero_not_owned", "Hero is not unlocked."});
    if (std::optional<Refusal> refusal = Obstacle(profile, *hero, *tree, request)) return Refuse(request, *refusal);

    // The rank, the token and the cost are read before the spending, which raises the rank. Read
    // afterwards, a purchase from rank 2 to 3 would be reported as one from 3 to 4, at the price
    // of the wrong rank.
    const int previous = Talents::GetRank(profile, hero->name, *tree, request.talentNode);
    const std::string tokenKey = Talents::TokenKeyForHero(*hero, request.talentNode);
    const int cost = Talents::TokenCostForRank(request.talentNode, previous + 1);
    if (const Talents::Verdict spent = Talents::TrySpendLocal(profile, *hero, *tree, request.talentNode); !spent)
        return Refuse(request, {"not_enough_faction_tokens", spent.reason});

    // The revision is raised before the move, so the call receives a finished profile. The local
    // copy is moved from after that, and everything below reads `call.profile`.
    AdvanceRevision(profile);
    call.profile = std::move(profile);
    TrustedUpgradeResult result = AnswerTo(request);
    result.success = true;
    result.talentTokenKey = tokenKey;
    result.talentTokensSpent = cost;
    result.previousLevel = previous;
    result.newLevel = previous + 1;
    result.levelsApplied = 1;
    result.fullyApplied = true;
    result.finalGold = call.profile.gold;
    result.itemBalances.push_back({tokenKey, call.profile.GetItemCount(tokenKey)});
    result.progressionRevision = call.profile.progressionRevision;
    result.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(call.profile, call.now));
    return FunctionAnswer::Result(ToJson(result));
}

}  // namespace qv::service
