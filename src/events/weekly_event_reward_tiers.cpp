/*
 * Works out what a rank earns in each weekly event, describes it and adds it to a profile. A rank
 * picks one band, the event picks a column of that band, and Make copies both into the event's
 * reward record. RankRewardContents then reads either kind of record, so the text and the granting
 * are written once. The relic hunt alone replaces the column's grade, with one taken from the
 * week's boss.
 */
#include "events/weekly_event_reward_tiers.h"

#include "base/clock.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "events/weekly_relic_event_schedule.h"

namespace qv {
namespace {

using Grade = WeeklyRelicEventRewardTiers::Grade;

constexpr Grade kUncommon{ItemCategory::RelicShardUncommon, ItemCategory::SkillTomeUncommon};
constexpr Grade kRare{ItemCategory::RelicShardRare, ItemCategory::SkillTomeRare};
constexpr Grade kEpic{ItemCategory::RelicShardEpic, ItemCategory::SkillTomeEpic};
constexpr Grade kLegendary{ItemCategory::RelicShardLegendary, ItemCategory::SkillTomeLegendary};
// In the order of the relic hunt's boss rotation.
constexpr Grade kRelicGrades[] = {kUncommon, kRare, kEpic, kLegendary};

// The grade sets the rarity of shards and tomes together. The relic hunt's entries leave it out,
// and the default is replaced when the reward is made.
struct Items {
    int shards;
    int tomes;
    Grade grade = kUncommon;
};

struct Band {
    // Inclusive. A band begins just after the previous one's last rank, so the table must stay in
    // rising order.
    int lastRank;
    const char* label;
    int gems;
    Items bossRush;
    Items relicHunt;  // in the week's grade
    Items arenaClash;
};

constexpr Band kBands[] = {
    {1, "1st Place", 300, {6, 1, kEpic}, {8, 1}, {5, 1, kRare}},
    {2, "2nd Place", 200, {5, 1, kEpic}, {6, 0}, {4, 1, kRare}},
    {3, "3rd Place", 150, {4, 1, kEpic}, {4, 0}, {3, 1, kRare}},
    {10, "Top 10", 75, {4, 1, kRare}, {3, 0}, {3, 1, kUncommon}},
    {50, "Top 50", 40, {3, 1, kRare}, {2, 0}, {2, 1, kUncommon}},
    {200, "Top 200", 20, {2, 1, kUncommon}, {1, 0}, {2, 0, kUncommon}},
    {INT32_MAX, "Rank 201+", 10, {2, 1, kUncommon}, {1, 0}, {1, 0, kUncommon}},
};

// Looked up by exact item key, so an entry has to match the key text that a reward carries.
constexpr std::pair<std::string_view, std::string_view> kDisplayNames[] = {
    {"RelicShardUncommon", "Uncommon Relic Shards"},
    {"RelicShardRare", "Rare Relic Shards"},
    {"RelicShardEpic", "Epic Relic Shards"},
    {"RelicShardLegendary", "Legendary Relic Shards"},
    {"SkillTomeUncommon", "Uncommon Skill Tome"},
    {"SkillTomeRare", "Rare Skill Tome"},
    {"SkillTomeEpic", "Epic Skill Tome"},
    {"SkillTomeLegendary", "Legendary Skill Tome"},
};

// The first band that reaches the rank wins: rank 7 passes over 1, 2 and 3 and lands in "Top 10",
// while 11 lands in "Top 50". The INT32_MAX band catches every rank beyond 200, so only a rank
// below 1 gives null.
const Band* BandOf(int rank) {
    return rank < 1 ? nullptr : FindIf(kBands, [rank](const Band& band) { return rank <= band.lastRank; });
}

// The column is a pointer to one of Band's Items members, which lets the three events share this
// code. Rank 2 with bossRush gives 200 gems, 5 epic shards and 1 epic tome; with relicHunt it
// gives the same gems, 6 shards and no tome, in the override's grade.
template <class Reward>
std::optional<Reward> Make(int rank, std::string_view eventId, Items Band::* column, int schemaVersion,
                           std::optional<Grade> gradeOverride = {}) {
    const Band* band = BandOf(rank);
    if (!band) return std::nullopt;
    const Items& items = band->*column;
    const Grade grade = gradeOverride.value_or(items.grade);
    return Reward{.eventId = std::string(eventId),
                  .rank = rank,
                  .tierLabel = band->label,
                  .gems = band->gems,
                  .relicShardKey = ToString(grade.shardKey),
                  .relicShardCount = items.shards,
                  .tomeKey = ToString(grade.tomeKey),
                  .tomeCount = items.tomes,
                  .rewardSchemaVersion = schemaVersion};
}

}  // namespace

std::string RankRewardContents::Summarize() const {
    const auto& [shards, tomes] = items;
    std::string summary = Grouped(gems) + " gems";
    // Items with a count of zero are left out, so a relic hunt reward for rank 5 names 75 gems and
    // 3 shards but no tome.
    const auto append = [&](const std::pair<std::string, int>& item) {
        if (item.second > 0) summary += fmt::format(", {} {}", item.second, WeeklyRankRewards::DisplayName(item.first));
    };
    append(shards);
    if (!tomes.first.empty()) append(tomes);
    return summary;
}

// Negative amounts are ignored, so a reward can't take anything away. Nothing here remembers an
// earlier call; the granted flag in Grant is what stops a second payment.
void RankRewardContents::AddTo(PlayerProfile& profile) const {
    profile.gems += std::max(0, gems);
    for (const auto& [key, count] : items) {
        if (!key.empty() && count > 0) profile.AddItem(key, count);
    }
}

std::string WeeklyRankRewards::TierLabelForRank(int rank) {
    const Band* band = BandOf(rank);
    return band ? band->label : "Unranked";
}

std::string WeeklyRankRewards::DisplayName(std::string_view itemKey) {
    const auto* known = FindIf(kDisplayNames, [&](const auto& entry) { return entry.first == itemKey; });
    return known ? std::string(known->second) : OrElse(itemKey, "items");
}

std::optional<WeeklyBossEventReward> WeeklyBossEventRewardTiers::ForRank(int rank, std::string_view eventId) {
    return Make<WeeklyBossEventReward>(rank, eventId, &Band::bossRush, RebalancedSchemaVersion);
}

std::optional<WeeklyBossEventReward> WeeklyRelicEventRewardTiers::ForRank(int rank, std::string_view eventId) {
    return Make<WeeklyBossEventReward>(rank, eventId, &Band::relicHunt, 0, WeekTierKeys(eventId));
}

Grade WeeklyRelicEventRewardTiers::WeekTierKeys(std::string_view eventId) {
    using Schedule = WeeklyRelicEventSchedule;
    const std::string bossId = Schedule::BossIdForWindow(Schedule::ForEventId(eventId, Clock::UtcNow()));
    // The index is used unchecked. That holds because the boss id was itself taken from
    // BossRotation, and because kRelicGrades has one grade for each of its four bosses. A boss
    // added to the rotation needs a grade here too. The week of 19 August 2026 has index 1,
    // TempestWyvern, and so the rare grade.
    return kRelicGrades[IndexOf(Schedule::BossRotation, bossId)];
}

std::optional<WeeklyArenaEventReward> WeeklyArenaEventRewardTiers::ForRank(int rank, std::string_view eventId) {
    return Make<WeeklyArenaEventReward>(rank, eventId, &Band::arenaClash, RebalancedSchemaVersion);
}

}  // namespace qv
