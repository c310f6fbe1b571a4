/*
 * Brings a profile's war orders and weekly bonus up to a given moment, and turns a won faction
 * stage into tokens. A victory first catches up, then pays one order, then counts the win and the
 * one-off bonuses, and last adds the tokens to the inventory and the battle result. All lasting
 * state is in the profile, with times as ISO text; an empty time for the next order means that no
 * wait is running.
 */
#include "campaign/rules/war_orders.h"

#include "base/collections.h"
#include "base/math.h"
#include "battle/rules/stage_reward_calculator.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/factions/faction_status.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"

namespace qv::WarOrders {
namespace {

constexpr int kAscendantWinsPerToken = 2;

// The wait is at least one second, so a zero or negative setting still moves the time forward.
DateTime OneOrderAfter(DateTime moment, const PlayerProfile& profile) {
    return moment.AddSeconds(std::max(1, profile.factionOrderRegenSeconds));
}

void ReturnOrders(PlayerProfile& profile, DateTime now) {
    const int maximum = Clamp(profile.maxFactionOrders, 1, FactionStatus::kMaxWarOrders);
    const std::optional<DateTime> awaited = DateTime::Parse(profile.nextFactionOrderUtc);
    // With no order on its way, none has been spent.
    int orders = awaited ? Clamp(profile.factionOrders, 0, maximum) : maximum;
    // A clock that was set back must not hold an order up for longer than one wait.
    DateTime next = std::min(awaited.value_or(now), OneOrderAfter(now, profile));
    // Each wait starts where the last one ended, not at now, so a part already waited is kept.
    // With 1 order of 5, an hour's wait, the next due at 10:00 and now 12:30, orders return at
    // 10:00, 11:00 and 12:00, leaving 4 and the next at 13:00.
    for (; orders < maximum && next <= now; next = OneOrderAfter(next, profile)) ++orders;
    profile.factionOrders = orders;
    // Full orders clear the time, which is how TrySpendOrder knows that it has to start a wait.
    profile.nextFactionOrderUtc = orders < maximum ? next.ToIso() : "";
}

void RenewWeeklyBonus(PlayerProfile& profile, DateTime now) {
    const std::optional<DateTime> reset = DateTime::Parse(profile.factionWeeklyResetUtc);
    // Without a readable reset time the claimed flag stays as it is, and only a new reset time is
    // written below.
    if (reset && now >= *reset) profile.factionWeeklyStage10TokenClaimed = false;
    // A clock stepped back never moves the reset back to one that has passed.
    const DateTime next = DungeonWeeklyRotation::GetNextResetUtc(now);
    if (!reset || *reset < next) profile.factionWeeklyResetUtc = next.ToIso();
}

bool TrySpendOrder(PlayerProfile& profile, DateTime now) {
    if (profile.factionOrders < 1) return false;
    --profile.factionOrders;
    // A wait that is already running is left alone, so spending a second order does not delay the
    // first one's return.
    if (profile.nextFactionOrderUtc.empty()) profile.nextFactionOrderUtc = OneOrderAfter(now, profile).ToIso();
    return true;
}

FactionTokenProgress& ProgressOf(PlayerProfile& profile, int chapter) {
    auto* progress = FindBy(profile.factionTokenProgress, &FactionTokenProgress::chapter, chapter);
    if (!progress) progress = &profile.factionTokenProgress.emplace_back(FactionTokenProgress{.chapter = chapter});
    // Token and requirement are set again on every call, so a changed setting reaches old records
    // too, while the wins counted so far stay.
    progress->tokenItemTypeName = StageRewardCalculator::FactionTokenKeyForChapter(chapter);
    progress->winsRequired = FactionCampaignProgression::IsAscendantChapter(chapter)
                                 ? kAscendantWinsPerToken
                                 : std::max(1, profile.factionTokenWinsPerReward);
    return *progress;
}

}  // namespace

void CatchUp(PlayerProfile& profile, DateTime now) {
    ReturnOrders(profile, now);
    RenewWeeklyBonus(profile, now);
}

void SettleVictory(PlayerProfile& profile, StagePosition won, DateTime now, BattleResult& result) {
    // Catching up first lets an order that has just come due pay for this win.
    CatchUp(profile, now);
    if (!TrySpendOrder(profile, now)) return;

    FactionTokenProgress& progress = ProgressOf(profile, won.chapter);
    // With two wins required, the first leaves 1 and the second reaches 2, grants a token and
    // starts again at 0.
    const bool tokenDue = ++progress.winsTowardNext >= progress.winsRequired;
    if (tokenDue) progress.winsTowardNext = 0;
    // The exchange marks the bonus as claimed and tells whether it was before. It stands after the
    // spending of an order, so a win without one does not use the bonus up.
    result.factionFirstVictoryTokenAwarded = !std::exchange(profile.factionFirstVictoryTokenClaimed, true);
    result.factionWeeklyStage10TokenAwarded = won.stage == FactionCampaignProgression::StagesPerArea &&
                                              !std::exchange(profile.factionWeeklyStage10TokenClaimed, true);
    result.factionOrdersSpent = 1;
    // Each true flag counts as one, so a single win brings 0 to 3 tokens.
    result.factionTokensEarned =
        tokenDue + result.factionFirstVictoryTokenAwarded + result.factionWeeklyStage10TokenAwarded;
    result.factionTokenItemTypeName = progress.tokenItemTypeName;
    result.factionWinsTowardNext = progress.winsTowardNext;
    result.factionWinsRequired = progress.winsRequired;
    if (result.factionTokensEarned < 1) return;

    profile.AddItem(progress.tokenItemTypeName, result.factionTokensEarned);
    result.dropItemNames.push_back(StageRewardCalculator::FactionTokenDisplayName(progress.tokenItemTypeName));
    result.dropItemCounts.push_back(result.factionTokensEarned);
}

}  // namespace qv::WarOrders
