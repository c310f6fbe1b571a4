/*
 * Builds the fixed seven-step reward table of an event kind, with thresholds that rise from step
 * to step. Calling a RewardKind with an amount yields a finished grant, so Gems(50) is a grant of
 * 50 gems. The table is built anew on each call, so StatusOf can set the flags of its own copy.
 */
#include "events/rules/limited_event_milestones.h"

namespace qv {
namespace {

// Grant in limited_progress_event_progress.cpp picks the balance by `type` and passes `id` on for
// items, so the type strings here and there have to agree.
struct RewardKind {
    const char* type;
    const char* id;
    const char* displayName;

    StarRewardGrant operator()(int amount) const { return {type, id, displayName, amount}; }
};

constexpr RewardKind Gold{"Gold", "Gold", "Gold"};
constexpr RewardKind Gems{"Gem", "Gems", "Gems"};
constexpr RewardKind Steel{"Item", "UpgradeSteelIngot", "Steel Ingot"};
constexpr RewardKind Mythril{"Item", "UpgradeMythrilShard", "Mythril Shard"};
constexpr RewardKind Stardust{"Item", "UpgradeStardust", "Stardust"};
constexpr RewardKind RareRelicShard{"Item", "RelicShardRare", "Rare Relic Shard"};
constexpr RewardKind UncommonTome{"Item", "SkillTomeUncommon", "Uncommon Skill Tome"};
constexpr RewardKind RareTome{"Item", "SkillTomeRare", "Rare Skill Tome"};
constexpr RewardKind EpicTome{"Item", "SkillTomeEpic", "Epic Skill Tome"};
constexpr RewardKind LegendaryTome{"Item", "SkillTomeLegendary", "Legendary Skill Tome"};

}  // namespace

// The leading number counts from 1 and picks mask bit number - 1. The last thresholds equal the
// goals at which scores are capped, 2,250,000 and 2,800, so a higher one could not be reached.
std::vector<LimitedProgressEventMilestone> LimitedEventMilestones(LimitedProgressEventKind kind) {
    if (kind == LimitedProgressEventKind::Ascension) {
        return {
            {1, 25000, {Gold(20000)}},
            {2, 100000, {Gems(50), UncommonTome(2)}},
            {3, 250000, {Gold(50000), RareTome(2)}},
            {4, 500000, {Gems(100), Steel(15)}},
            {5, 900000, {Mythril(10), EpicTome(2)}},
            {6, 1500000, {Gems(250), Stardust(5)}},
            {7, 2250000, {Gems(400), Stardust(10), LegendaryTome(1)}},
        };
    }
    return {
        {1, 150, {Gold(25000)}},
        {2, 400, {Gems(50)}},
        {3, 800, {Steel(12)}},
        {4, 1300, {RareTome(2)}},
        {5, 1900, {Mythril(12), RareRelicShard(10)}},
        {6, 2500, {Gems(200), EpicTome(1)}},
        {7, 2800, {Gems(400), Stardust(10), LegendaryTome(1)}},
    };
}

}  // namespace qv
