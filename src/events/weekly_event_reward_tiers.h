// The rank rewards of the three weekly events. They share their rank bands, their gems and how they are granted;
// only the relic shards and skill tomes differ.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/enums.h"
#include "core/records/weekly_event_records.h"

namespace qv {

struct PlayerProfile;

// What a rank reward gives, whichever event's record holds it.
struct RankRewardContents {
    template <class Reward>
    RankRewardContents(const Reward& reward)
        : rank(reward.rank),
          gems(reward.gems),
          items{{reward.relicShardKey, reward.relicShardCount}, {reward.tomeKey, reward.tomeCount}} {}

    std::string Summarize() const;
    void AddTo(PlayerProfile& profile) const;
    void Track(const PlayerProfile& profile, const std::string& source) const;

    int rank;
    int gems;
    std::pair<std::string, int> items[2];
};

class WeeklyRankRewards {
public:
    static std::string TierLabelForRank(int rank);
    static std::string DisplayName(std::string_view itemKey);
};

// `Tiers` supplies the analytics `Source`.
template <class Tiers, class Reward>
class WeeklyEventRewardTiers : public WeeklyRankRewards {
public:
    static std::string Summarize(const std::optional<Reward>& reward) {
        return reward ? RankRewardContents(*reward).Summarize() : "-";
    }
    // A reward is granted only once.
    static void Grant(PlayerProfile& profile, Reward& reward) {
        if (std::exchange(reward.granted, true)) return;
        RankRewardContents(reward).AddTo(profile);
        TrackServerGrant(profile, reward);
    }
    // Reports a reward that the profile holds already.
    static void TrackServerGrant(const PlayerProfile& profile, const Reward& reward) {
        RankRewardContents(reward).Track(profile, Tiers::Source);
    }

private:
    // Only the class that names itself as Tiers derives from this.
    WeeklyEventRewardTiers() = default;
    friend Tiers;
};

// Each ForRank gives nothing for a rank below 1.
class WeeklyBossEventRewardTiers : public WeeklyEventRewardTiers<WeeklyBossEventRewardTiers, WeeklyBossEventReward> {
public:
    static constexpr const char* Source = "weekly_boss_event";
    static constexpr int RebalancedSchemaVersion = 2;

    static std::optional<WeeklyBossEventReward> ForRank(int rank, std::string_view eventId);
};

class WeeklyRelicEventRewardTiers : public WeeklyEventRewardTiers<WeeklyRelicEventRewardTiers, WeeklyBossEventReward> {
public:
    static constexpr const char* Source = "weekly_relic_event";

    struct Grade {
        ItemCategory shardKey;
        ItemCategory tomeKey;
    };

    static std::optional<WeeklyBossEventReward> ForRank(int rank, std::string_view eventId);
    // The grade follows the week's boss; an id that cannot be read means the current week.
    static Grade WeekTierKeys(std::string_view eventId);
};

class WeeklyArenaEventRewardTiers : public WeeklyEventRewardTiers<WeeklyArenaEventRewardTiers, WeeklyArenaEventReward> {
public:
    static constexpr const char* Source = "weekly_arena_event";
    static constexpr int RebalancedSchemaVersion = 2;

    static std::optional<WeeklyArenaEventReward> ForRank(int rank, std::string_view eventId);
};

}  // namespace qv
