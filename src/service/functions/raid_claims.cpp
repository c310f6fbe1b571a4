// A player's raid rewards: what their own damage earned in their guild's raid, the kill bonus once the guild felled the
// boss, and whatever their entitlements still owe them (earlier raids, a guild they left, a guild that is gone), each
// paid once. A player in no guild claims their entitlements.
#include "core/profile/player_profile.h"
#include "raid/rules/raid_rewards.h"
#include "service/functions/raid_answers.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::service {
namespace {

void Add(RaidRewards::Grant& total, const RaidRewards::Grant& grant) {
    total.gold += grant.gold;
    total.duzororShards += grant.duzororShards;
    if (grant.featuredHeroShards > 0) total.featuredHeroId = grant.featuredHeroId;
    total.featuredHeroShards += grant.featuredHeroShards;
    for (const auto& item : grant.items) {
        auto same =
            std::find_if(total.items.begin(), total.items.end(), [&](const auto& e) { return e.first == item.first; });
        if (same == total.items.end()) {
            total.items.push_back(item);
        } else {
            same->second += item.second;
        }
    }
    total.tiersClaimed += grant.tiersClaimed;
    total.killBonusClaimed |= grant.killBonusClaimed;
}

int ItemCount(const RaidRewards::Grant& grant, ItemCategory category) {
    for (const auto& [name, count] : grant.items) {
        if (name == ToString(category)) return count;
    }
    return 0;
}

RaidRewards::Grant TakeEntitlements(RaidPlayerRow& player) {
    RaidRewards::Grant total;
    for (RaidEntitlement& e : player.entitlements)
        Add(total, RaidRewards::Take(e.raid, e.contribution, e.bossDefeated));
    player.entitlements.clear();
    return total;
}

FunctionAnswer RaidClaim(FunctionCall& call) {
    // The guild's raid is locked before the player's own row, as a member's leaving and a raid's start lock them.
    auto scope = LoadRaidScope(call);
    RaidPlayerRow player = LoadRaidPlayer(call.store, call.playerId);
    const bool hadEntitlements = !player.entitlements.empty();
    RaidRewards::Grant total = TakeEntitlements(player);
    if (scope && scope->row.raid) {
        const bool defeated = scope->row.totalDamage >= scope->row.raid->maxPoolHP;
        for (RaidContributionRecord& c : scope->row.contributions) {
            if (c.playerId != call.playerId) continue;
            Add(total, RaidRewards::Take(*scope->row.raid, c, defeated));
            SaveGuildRaid(call.store, scope->guild.id, scope->row);
        }
    }
    if (hadEntitlements) SaveRaidPlayer(call.store, call.playerId, player);
    if (total.tiersClaimed == 0 && !total.killBonusClaimed)
        return FunctionAnswer::Result(RaidRefusal("NothingToClaim", "Nothing new to claim"));
    RaidRewards::Apply(total, call.profile);
    AdvanceRevision(call.profile);
    Json answer = Json::Object({{"ok", true},
                                {"gold", total.gold},
                                {"epic", ItemCount(total, ItemCategory::RelicShardEpic)},
                                {"leg", ItemCount(total, ItemCategory::RelicShardLegendary)},
                                {"duzoror", total.duzororShards},
                                {"heroId", total.featuredHeroId},
                                {"heroShards", total.featuredHeroShards},
                                {"tiersClaimed", total.tiersClaimed},
                                {"killBonus", total.killBonusClaimed},
                                {"message", RaidRewards::BuildSummary(total)}});
    answer.Set("trustedProfile", TrustedSnapshotJson(call.profile, call.now));
    return FunctionAnswer::Result(std::move(answer));
}

const FunctionRegistration claim{Mutation("RaidClaim", RaidClaim)};

}  // namespace
}  // namespace qv::service
